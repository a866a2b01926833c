import { describe, expect, it } from "vitest";
import {
  calcEvaluate,
  compileExpression,
  evaluateExpression,
  ExpressionError,
  formatNumber,
  freeVariables,
  padValue,
  parseExpression,
  usesX,
} from ".";
import type { ParseOptions } from ".";

const value = (text: string, x = 0, degrees = false, options: ParseOptions = {}) =>
  evaluateExpression(parseExpression(text, options), x, { degrees });
const any: ParseOptions = { vars: "any" };

describe("parsing and evaluating", () => {
  it.each<[string, number, number, boolean?]>([
    ["2 sin(30) + √16", 0, 5, true],
    ["2 sin(30) + √16", 0, 2 * Math.sin(30) + 4],
    ["|3-5|", 0, 2],
    ["3!", 0, 6],
    ["171!", 0, Infinity],
    ["170!", 0, 7.257415615307994e306],
    ["0!", 0, 1],
    ["3!!", 0, 720],
    ["2.5!", 0, NaN],
    ["(-1)!", 0, NaN],
    ["2(3+4)", 0, 14],
    ["2^-3", 0, 0.125],
    ["-2^2", 0, -4],
    ["2^3^2", 0, 512],
    ["--2", 0, 2],
    ["+2", 0, 2],
    ["6/2/3", 0, 1],
    ["8-2-1", 0, 5],
    ["1/0", 0, Infinity],
    ["-1/0", 0, -Infinity],
    ["0/0", 0, NaN],
    ["sqrt(-1)", 0, NaN],
    ["sin x^2", 1.3, Math.sin(1.69)],
    ["sin 2x", 1.3, Math.sin(2) * 1.3],
    ["sinx", 1.3, Math.sin(1.3)],
    ["sin(x)^2", 1.3, Math.sin(1.3) ** 2],
    ["xx", 1.3, 1.69],
    ["x sin x", 2, 2 * Math.sin(2)],
    ["(x+1)(x-1)", 3, 8],
    ["|x|3", -2, 6],
    ["2pi", 0, 2 * Math.PI],
    ["2π", 0, 2 * Math.PI],
    ["3×4÷2·5−1", 0, 29],
    ["2e-1", 0, 0.2],
    ["2e", 0, 2 * Math.E],
    ["1e3", 0, 1000],
    ["2E+2", 0, 200],
    [".5 + 2.", 0, 2.5],
    ["ex", 2, Math.E * 2],
    ["exp(1)", 0, Math.E],
    ["ln(e)", 0, 1],
    ["log 1000", 0, 3],
    ["cbrt(27)", 0, 3],
    ["floor(2.7) + ceil(2.2) + abs(-1)", 0, 6],
    ["sinh 0 + cosh 0 + tanh 0", 0, 1],
    ["SIN(0) + Cos(0)", 0, 1],
    ["0.1 + 0.2 - 0.3", 0, 0],
    ["sqrt(2)^2 - 2", 0, 0],
  ])("%s at x = %d gives %d (degrees: %s)", (text, x, expected, degrees = false) => {
    const result = value(text, x, degrees);
    if (Number.isFinite(expected)) expect(result).toBeCloseTo(expected, 12);
    else expect(result).toBe(expected);
  });

  it.each<[string, number, boolean]>([
    ["sin 180", 0, true],
    ["tan 45", 1, true],
    ["cos 60", 0.5, true],
    ["sin 30", 0.5, true],
    ["sin(-30)", -0.5, true],
    ["cos 90", 0, true],
    ["sin 360", 0, true],
    ["cos 180", -1, true],
    ["tan 135", -1, true],
    ["tan 90", NaN, true],
    ["tan 270", NaN, true],
    ["tan(-90)", NaN, true],
    ["asin 1", 90, true],
    ["acos 0", 90, true],
    ["atan 1", 45, true],
    ["sin(pi)", 0, false],
    ["cos(pi/2)", 0, false],
    ["sin(pi/6)", 0.5, false],
    ["tan(pi/4)", 1, false],
    ["tan(pi/2)", NaN, false],
    ["tan(3pi/2)", NaN, false],
    ["sin(2pi)", 0, false],
    ["cos(pi)", -1, false],
  ])("%s is exactly %d (degrees: %s)", (text, expected, degrees) => {
    expect(value(text, 0, degrees)).toBe(expected);
  });

  it("keeps nearby angles unsnapped", () => {
    expect(value("sin(3.1416)")).toBeCloseTo(Math.sin(3.1416), 15);
    expect(value("sin(3.1416)")).not.toBe(0);
    expect(value("tan 89.9", 0, true)).toBeCloseTo(Math.tan((89.9 * Math.PI) / 180), 8);
  });

  it.each<[string, ParseOptions, unknown]>([
    ["e x", any, { type: "binary", op: "*", a: { type: "number", value: Math.E }, b: { type: "x" } }],
    ["Ax", any, { type: "binary", op: "*", a: { type: "variable", name: "A" }, b: { type: "x" } }],
    ["ab", any, { type: "binary", op: "*", a: { type: "variable", name: "a" }, b: { type: "variable", name: "b" } }],
    ["abs", any, undefined],
    [
      "sin 2x",
      {},
      {
        type: "binary",
        op: "*",
        a: { type: "function", name: "sin", a: { type: "number", value: 2 } },
        b: { type: "x" },
      },
    ],
    ["|x|", {}, { type: "function", name: "abs", a: { type: "x" } }],
    ["-x!", {}, { type: "negation", a: { type: "factorial", a: { type: "x" } } }],
    ["ans", { ans: true }, { type: "variable", name: "ans" }],
    ["kx", { vars: ["k"] }, { type: "binary", op: "*", a: { type: "variable", name: "k" }, b: { type: "x" } }],
  ])("%s parses as its tree", (text, options, tree) => {
    if (tree === undefined) expect(() => parseExpression(text, options)).toThrow("Expression ends too early");
    else expect(parseExpression(text, options)).toEqual(tree);
  });

  it.each<[string, string[], boolean]>([
    ["a x^2 + b", ["a", "b"], true],
    ["b a b + ans", ["b", "a"], false],
    ["sin(t) + 2", ["t"], false],
  ])("%s has the free variables %j", (text, names, hasX) => {
    const tree = parseExpression(text, { vars: "any", ans: true });
    expect(freeVariables(tree)).toEqual(names);
    expect(usesX(tree)).toBe(hasX);
  });

  it.each<[string, ParseOptions, string]>([
    ["foo", {}, 'Unknown name "foo"'],
    ["2 sinfoo", {}, 'Unknown name "foo"'],
    ["y", { ans: true }, 'Unknown name "y"'],
    ["ans", {}, 'Unknown name "ans"'],
    ["2 # 3", {}, 'Unexpected "#"'],
    ["x = 2", {}, 'Unexpected "="'],
    ["2\t3", {}, 'Unexpected "\t"'],
    ["(2", {}, "Missing )"],
    ["((2)", {}, "Missing )"],
    ["|2", {}, "Missing closing |"],
    ["2+", {}, "Expression ends too early"],
    ["", {}, "Expression ends too early"],
    ["sin", {}, "Expression ends too early"],
    ["2)", {}, 'Unexpected ")"'],
    ["2*/3", {}, 'Unexpected "/"'],
    ["(2|", {}, 'Unexpected "|"'],
    ["()", {}, 'Unexpected ")"'],
    [".", {}, 'Unexpected "."'],
    ["2 3", {}, 'Unexpected "3"'],
    ["1 000", {}, 'Unexpected "000"'],
    ["1.2.3", {}, 'Unexpected ".3"'],
    ["x^2 3", {}, 'Unexpected "3"'],
    ["(".repeat(300) + "1" + ")".repeat(300), {}, "This expression is nested too deeply."],
    ["1" + "+1".repeat(2000), {}, "This expression is too long."],
    ["-".repeat(5000) + "1", {}, "This expression is nested too deeply."],
  ])("%s fails with %s", (text, options, message) => {
    expect(() => parseExpression(text, options)).toThrow(new ExpressionError(message));
  });

  it("takes implied products after a number that is not right after a number", () => {
    expect(value("2 x 3", 5)).toBe(30);
    expect(value("2! 3")).toBe(6);
    expect(value("(2)3")).toBe(6);
  });
});

describe("the calculator and the plots", () => {
  it.each<[string, number, boolean, { value: number } | { error: string }]>([
    ["2 sin(30) + √16", 0, true, { value: 5 }],
    ["ans * 2", 21, false, { value: 42 }],
    ["x + 1", 0, false, { error: "x is for graphs. Use the Graph tab." }],
    ["y + 1", 0, false, { error: 'Unknown name "y"' }],
    ["2+", 0, false, { error: "Expression ends too early" }],
    ["1/0", 0, false, { value: Infinity }],
  ])("calcEvaluate(%s, ans %d, degrees %s) gives %j", (text, ans, degrees, result) => {
    expect(calcEvaluate(text, ans, degrees)).toEqual(result);
  });

  it("compiles a curve with the names of its values as variables, in radians", () => {
    const curve = compileExpression("k sin(x) + c", { k: 2, c: 1 });
    expect(curve(Math.PI / 2)).toBe(3);
    expect(compileExpression("x^2")(3)).toBe(9);
    expect(() => compileExpression("k x")).toThrow('Unknown name "k"');
    expect(compileExpression("x + 1", { "": 5 })(1)).toBe(2);
  });

  it("gives an unknown variable no value", () => {
    expect(evaluateExpression(parseExpression("a + 1", any), 0)).toBeNaN();
  });
});

describe("formatting", () => {
  it.each<[number, string]>([
    [1e12, "1e+12"],
    [999999999999, "999999999999"],
    [1.5e-10, "1.5e-10"],
    [0, "0"],
    [-0, "0"],
    [NaN, "Not a number"],
    [Infinity, "∞"],
    [-Infinity, "−∞"],
    [0.1 + 0.2, "0.3"],
    [1 / 3, "0.333333333333"],
    [-2.5, "-2.5"],
    [123456789.123456, "123456789.123"],
    [1.23456789012e13, "1.23456789e+13"],
    [-4.2e-12, "-4.2e-12"],
    [1e-9, "1e-9"],
    [Math.PI, "3.14159265359"],
  ])("%d is shown as %s", (number, text) => {
    expect(formatNumber(number)).toBe(text);
  });

  it.each<[string, string | null]>([
    ["3*4+1", "13"],
    ["2^10", "1024"],
    ["2+2=4", null],
    ["x+1", null],
    ["42", null],
    ["sqrt 16", "4"],
    ["√16", "4"],
    ["hello", null],
    ["5!", "120"],
    ["6×7", "42"],
    ["1/0", null],
    ["sin(pi)", "0"],
    ["0.1+0.2-0.3", "0"],
    ["cos(pi/3)", "0.5"],
    ["2 3 + 1", null],
    ["tan(pi/2)", null],
  ])("the pad line %s shows %s", (line, shown) => {
    expect(padValue(line)).toBe(shown);
  });
});
