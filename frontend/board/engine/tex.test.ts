import { describe, expect, it } from "vitest";
import { plainToTex } from ".";

describe("plain typing to LaTeX", () => {
  it.each([
    ["x^2 - 3x + 1 = 0", "{x}^{2} - 3 x + 1 = 0"],
    ["(a+b)/(c+d)", "\\frac{a + b}{c + d}"],
    ["sqrt(x+1)", "\\sqrt{x + 1}"],
    ["sin(x)", "\\sin\\left(x\\right)"],
    ["x -> inf", "x \\to \\infty"],
    ["a*b", "a \\cdot b"],
    ["50%", "50 \\%"],
    ["abc", "\\text{ abc }"],
    ["dy/dx", "\\frac{dy}{dx}"],
    ["a/b/c", "\\frac{\\frac{a}{b}}{c}"],
    ["x_1", "{x}_{1}"],
    ["[1,2]", "\\left[1 , 2\\right]"],
    ["pix", "\\pi x"],
    ["alphabeta", "\\alpha \\beta"],
    ["pisin", "\\pi \\sin"],
    ["infinityx", "\\infty x"],
    ["Deltax", "\\Delta x"],
    ["ab", "ab"],
    ["theta", "\\theta"],
    ["asin(x)", "\\arcsin\\left(x\\right)"],
    ["sin x", "\\sin  x"],
    ["√x", "\\sqrt{x}"],
    ["sqrt", "\\text{ sqrt }"],
    ["2π r", "2 \\pi r"],
    ["x <= 3", "x \\le 3"],
    ["a <=> b", "a \\iff b"],
    ["p => q", "p \\Rightarrow q"],
    ["x >= 0", "x \\ge 0"],
    ["x != 1", "x \\ne 1"],
    ["x = 2 +- 1", "x = 2 \\pm 1"],
    ["x ~= 3.14", "x \\approx 3.14"],
    ["x = -3", "x = -3"],
    ["-(a+b)", "-\\left(a + b\\right)"],
    ["x^-2", "{x}^{-2}"],
    ["e^(2x)", "{e}^{2 x}"],
    ["3! + n!", "3! + n!"],
    ["30°", "30 ^{\\circ}"],
    ["2 × 3 ÷ 4 · 5 − 1", "2 \\times 3 \\div 4 \\cdot 5 - 1"],
    ["a & b # c $ {d} ~ \\", "a \\& b \\# c \\$ \\{ d \\} \\sim \\backslash"],
    [".5 + 2.", ".5 + 2."],
    ["x)", "x )"],
    ["(x", "\\left(x\\right)"],
    ["/2", "/ 2"],
    ["2/", "2 /"],
    ["x^", "x ^"],
    ["", ""],
  ])("%s gives %s", (line, tex) => {
    expect(plainToTex(line)).toBe(tex);
  });

  it.each(["integral", "intercept", "interval", "integer", "infinite", "summary", "pivot", "piecewise"])(
    "%s stays a whole word",
    (word) => {
      expect(plainToTex(word)).toBe(`\\text{ ${word} }`);
    },
  );

  it.each([
    ["brackets", "(".repeat(5000)],
    ["signs", "-".repeat(5000) + "x"],
    ["powers", "x^".repeat(3000) + "2"],
    ["mixed brackets", "[(".repeat(3000)],
  ])("passes very deep nesting of %s through without failing", (_, line) => {
    expect(typeof plainToTex(line)).toBe("string");
  });
});
