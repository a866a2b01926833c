import { createServer, type Logger, type Plugin } from "vite";

/**
 * Renders the app's first screen to static HTML at build time and puts it in the page's
 * root element, so that the engine paints the first screen before any script has run;
 * the app then replaces it with the live one. `module` exports the component `name`,
 * rendered without props in a DOM of jsdom. A first screen that cannot be rendered this
 * way leaves the root empty, with a warning: the page then paints when the app has run.
 */
export function prerenderFirstScreen(module: string, name: string): Plugin {
  let root = "";
  let logger: Logger | undefined;
  return {
    name: "ardel-prerender-first-screen",
    apply: "build",
    configResolved(config) {
      root = config.root;
      logger = config.logger;
    },
    async transformIndexHtml(html) {
      const marker = '<div id="root"></div>';
      if (!html.includes(marker)) return html;
      try {
        const markup = await renderFirstScreen(root, module, name);
        return html.replace(marker, `<div id="root">${markup}</div>`);
      } catch (error) {
        logger?.warn(`the first screen is not prerendered: ${String(error)}`);
        return html;
      }
    },
  };
}

// jsdom ships no types of its own; this is the little of it used here.
interface Jsdom {
  window: Window & typeof globalThis;
}
const jsdomModule = "jsdom";

async function renderFirstScreen(root: string, module: string, name: string): Promise<string> {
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
    const { createElement } = await import("react");
    const { renderToString } = await import("react-dom/server");
    return renderToString(createElement(loaded[name]));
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
