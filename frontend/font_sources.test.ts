import { describe, expect, it } from "vitest";
import { woff2Only } from "./font_sources";

describe("KaTeX's fonts as woff2 alone", () => {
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
  ])("cuts %j to its woff2 source", (css, cut) => {
    expect(woff2Only(css)).toBe(cut);
  });
});
