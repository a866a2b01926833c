import type { Plugin } from "vite";

// The web view reads woff2, so KaTeX's fonts ship in that form alone: the woff and ttf
// copies its stylesheet also names are left out of the build.

/** Each `src` of the stylesheet cut to its woff2 sources; one without any stays as it is. */
export function woff2Only(css: string): string {
  return css.replace(/(src\s*:\s*)([^;}]*)/g, (whole, name: string, sources: string) => {
    const kept = sources.split(",").filter((source) => /format\(\s*["']woff2["']\s*\)/.test(source));
    return kept.length > 0 ? `${name}${kept.map((source) => source.trim()).join(",")}` : whole;
  });
}

const katexStyles = /[\\/]katex[\\/]dist[\\/]katex(\.min)?\.css$/;

/** Vite plugin: KaTeX's stylesheet through `woff2Only` before its font addresses are resolved. */
export function katexFontsWoff2Only(): Plugin {
  return {
    name: "katex-fonts-woff2-only",
    enforce: "pre",
    transform(code, id) {
      return katexStyles.test(id.split("?")[0]) ? { code: woff2Only(code), map: null } : null;
    },
  };
}
