import type { Plugin } from "postcss";

// The web view reads woff2, so the page's fonts (its own from @fontsource, and KaTeX's)
// ship in that form alone: the woff and ttf copies their stylesheets also name are left out
// of the build.

/** An @font-face `src` value cut to its woff2 sources; one without any stays as it is. */
export function woff2Sources(value: string): string {
  const kept = value.split(",").filter((source) => /format\(\s*["']woff2["']\s*\)/.test(source));
  return kept.length > 0 ? kept.map((source) => source.trim()).join(",") : value;
}

/** PostCSS plugin: every @font-face `src` of the build's stylesheets (imported ones inlined
 * first) through `woff2Sources`, before the font addresses are resolved. */
export function fontsWoff2Only(): Plugin {
  return {
    postcssPlugin: "fonts-woff2-only",
    // Once, as the build's own address rewriting runs once too: a later visitor would see
    // the woff copies already emitted.
    Once(root) {
      root.walkAtRules("font-face", (rule) => {
        rule.walkDecls("src", (declaration) => {
          declaration.value = woff2Sources(declaration.value);
        });
      });
    },
  };
}
