import { describe, expect, it } from "vitest";
import postcss from "postcss";
import { fontsWoff2Only } from "./font_sources";

describe("the page's fonts as woff2 alone", () => {
  it.each([
    [
      '@font-face{font-family:KaTeX_AMS;src:url(fonts/A.woff2) format("woff2"),url(fonts/A.woff) format("woff"),url(fonts/A.ttf) format("truetype")}',
      '@font-face{font-family:KaTeX_AMS;src:url(fonts/A.woff2) format("woff2")}',
    ],
    [
      "@font-face {\n  src: url(a.ttf) format('truetype'), url(a.woff2) format('woff2');\n  font-weight: 700;\n}",
      "@font-face {\n  src: url(a.woff2) format('woff2');\n  font-weight: 700;\n}",
    ],
    ['@font-face{src:url(b.woff) format("woff")}', '@font-face{src:url(b.woff) format("woff")}'],
    [".katex{font:normal 1.21em KaTeX_Main}", ".katex{font:normal 1.21em KaTeX_Main}"],
    [
      "@font-face {\n  font-family: 'Gochi Hand';\n  src: url(./files/g-400.woff2) format('woff2'), url(./files/g-400.woff) format('woff');\n}",
      "@font-face {\n  font-family: 'Gochi Hand';\n  src: url(./files/g-400.woff2) format('woff2');\n}",
    ],
  ])("cuts %j to its woff2 source", async (css, cut) => {
    expect((await postcss([fontsWoff2Only()]).process(css, { from: undefined })).css).toBe(cut);
  });
});
