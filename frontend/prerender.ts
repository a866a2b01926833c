import type { ReactElement } from "react";
import { createServer, type HtmlTagDescriptor, type Logger, type Plugin } from "vite";
import { startChoice } from "./app/start_choice";

/** What the first screen's module draws: the page shown on a start that was not signed in
 * last time, and the one shown while a signed-in start loads. */
export interface StartScreens {
  signedOut: ReactElement;
  signedIn: ReactElement;
}

function choiceScript(hintKey: string, signedIn: string): string {
  return `// Before the first paint: a start that was signed in last time shows the outline of a screen.
try {
  if (localStorage.getItem(${JSON.stringify(hintKey)}) === ${JSON.stringify(signedIn)})
    document.documentElement.setAttribute(${JSON.stringify(startChoice.attribute)}, ${JSON.stringify(signedIn)});
} catch (ignored) {}
`;
}

export interface PrerenderOptions {
  /** The local-storage key and value that mark a start that was signed in. */
  hintKey: string;
  signedIn: string;
  /** Font files (their names before the build's hash) the first paint uses, fetched at once. */
  fonts: string[];
}

/**
 * Renders the app's two first screens to static HTML at build time and puts both in the page's
 * root element, with a small script and style that show one before the first paint, so that the
 * engine paints the first screen before the app's script has run; the app then takes the shown
 * one over. `module` exports `name`, an async function giving `StartScreens`, rendered in a DOM of
 * jsdom. A first screen that cannot be rendered this way leaves the root empty, with a warning:
 * the page then paints when the app has run.
 */
export function prerenderFirstScreen(module: string, name: string, options: PrerenderOptions): Plugin {
  let root = "";
  let logger: Logger | undefined;
  return {
    name: "ardel-prerender-first-screen",
    apply: "build",
    configResolved(config) {
      root = config.root;
      logger = config.logger;
    },
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: startChoice.script,
        source: choiceScript(options.hintKey, options.signedIn),
      });
    },
    async transformIndexHtml(html, context) {
      // Only the app's own page; the tests' pages render as they are.
      const marker = '<div id="root"></div>';
      if (!context.path.endsWith("/index.html") || !html.includes(marker)) return html;
      // Fetched with the page, before the style sheet that names them is read.
      const preloads: HtmlTagDescriptor[] = Object.keys(context.bundle ?? {})
        .filter((file) => options.fonts.some((font) => new RegExp(`^assets/${font}-[\\w-]+\\.woff2$`).test(file)))
        .map((file) => ({
          tag: "link",
          attrs: { rel: "preload", as: "font", type: "font/woff2", crossorigin: true, href: `/${file}` },
          injectTo: "head-prepend",
        }));
      try {
        const [signedOut, signedIn] = await renderFirstScreens(root, module, name);
        const { attribute, styleId, script } = startChoice;
        const choice = `html:not([${attribute}]) #root > :nth-child(2), html[${attribute}] #root > :first-child { display: none }`;
        return {
          html: html.replace(marker, `<div id="root">${signedOut}${signedIn}</div>`),
          tags: [
            ...preloads,
            { tag: "script", attrs: { src: `/${script}` }, injectTo: "head" },
            { tag: "style", attrs: { id: styleId }, children: choice, injectTo: "head" },
          ],
        };
      } catch (error) {
        logger?.warn(`the first screen is not prerendered: ${String(error)}`);
        return { html, tags: preloads };
      }
    },
  };
}

// jsdom ships no types of its own; this is the little of it used here.
interface Jsdom {
  window: Window & typeof globalThis;
}
const jsdomModule = "jsdom";

/** Runs `render` without React's note that layout effects do not run on the server: the
 * screens' layout effects measure and place things once the live page has taken over. */
function quietLayoutEffects<T>(render: () => T): T {
  const report = console.error;
  console.error = (...args: unknown[]) => {
    if (!String(args[0]).includes("useLayoutEffect does nothing on the server")) report(...args);
  };
  try {
    return render();
  } finally {
    console.error = report;
  }
}

async function renderFirstScreens(root: string, module: string, name: string): Promise<[string, string]> {
  const { JSDOM } = (await import(/* @vite-ignore */ jsdomModule)) as {
    JSDOM: new (html: string, options: { url: string }) => Jsdom;
  };
  const dom = new JSDOM("<!doctype html><html><body></body></html>", { url: "http://localhost/" });
  const scope = globalThis as Record<string, unknown>;
  const names = ["window", "document", "localStorage", "sessionStorage"] as const;
  const saved = names.map((key) => Object.getOwnPropertyDescriptor(scope, key));
  names.forEach((key) =>
    Object.defineProperty(scope, key, { configurable: true, writable: true, value: dom.window[key] }),
  );
  const server = await createServer({
    root,
    configFile: false,
    logLevel: "silent",
    appType: "custom",
    server: { middlewareMode: true, hmr: false },
    esbuild: { jsx: "automatic" },
  });
  try {
    const loaded = await server.ssrLoadModule(module);
    const { renderToString } = await import("react-dom/server");
    const screens = await (loaded[name] as () => Promise<StartScreens>)();
    return quietLayoutEffects(() => [renderToString(screens.signedOut), renderToString(screens.signedIn)]);
  } finally {
    await server.close();
    names.forEach((key, at) => {
      const descriptor = saved[at];
      if (descriptor) Object.defineProperty(scope, key, descriptor);
      else Reflect.deleteProperty(scope, key);
    });
    dom.window.close();
  }
}
