import fc from "fast-check";
import { describe, expect, it } from "vitest";
import {
  calcEvaluate,
  evaluateExpression,
  ExpressionError,
  formatNumber,
  functionNames,
  padValue,
  parseExpression,
  plainToTex,
} from ".";
import type { BinaryOp, Expr } from ".";
import { trig } from "./trig";

// Random trees are printed as text in the many ways a student may type them, parsed back and
// evaluated; a second, independent evaluation of the generated tree must agree.

const seed = 20261216;
const letters = ["a", "b"] as const;

const leaf: fc.Arbitrary<Expr> = fc.oneof(
  fc.integer({ min: 0, max: 12 }).map((value): Expr => ({ type: "number", value })),
  fc
    .double({ min: 0, max: 1e6, noNaN: true, noDefaultInfinity: true })
    .map((value): Expr => ({ type: "number", value })),
  fc.constantFrom<Expr>({ type: "x" }, { type: "number", value: Math.PI }, { type: "number", value: Math.E }),
  fc.constantFrom(...letters).map((name): Expr => ({ type: "variable", name })),
);

const { tree } = fc.letrec<{ tree: Expr }>((self) => ({
  tree: fc.oneof(
    { depthSize: "small", withCrossShrink: true },
    leaf,
    self("tree").map((a): Expr => ({ type: "negation", a })),
    self("tree").map((a): Expr => ({ type: "factorial", a })),
    fc
      .record({ name: fc.constantFrom(...functionNames), a: self("tree") })
      .map((f): Expr => ({ type: "function", ...f })),
    fc
      .record({ op: fc.constantFrom<BinaryOp>("+", "-", "*", "/", "^"), a: self("tree"), b: self("tree") })
      .map((f): Expr => ({ type: "binary", ...f })),
  ),
}));

/** A typed form of the tree; `pick` chooses among equivalent spellings. */
function print(node: Expr, pick: () => number): string {
  const gap = () => (pick() % 3 === 0 ? " " : "");
  const wrap = (text: string) => `(${gap()}${text}${gap()})`;
  switch (node.type) {
    case "number":
      if (node.value === Math.PI) return ["pi", "π", "PI"][pick() % 3];
      if (node.value === Math.E) return "e";
      return String(node.value);
    case "x":
      return "x";
    case "variable":
      return node.name;
    case "negation":
      return wrap(`${pick() % 2 ? "-" : "−"}${print(node.a, pick)}`);
    case "factorial":
      return `${wrap(print(node.a, pick))}!`;
    case "function":
      if (node.name === "abs" && pick() % 2) return `|${print(node.a, pick)}|`;
      if (node.name === "sqrt" && pick() % 2) return `√${wrap(print(node.a, pick))}`;
      return `${node.name}${wrap(print(node.a, pick))}`;
    case "binary": {
      const a = wrap(print(node.a, pick));
      const b = wrap(print(node.b, pick));
      const spellings: Record<BinaryOp, string[]> = {
        "+": ["+"],
        "-": ["-", "−"],
        "*": ["*", "×", "·", ""],
        "/": ["/", "÷"],
        "^": ["^"],
      };
      const ops = spellings[node.op];
      return wrap(`${a}${gap()}${ops[pick() % ops.length]}${gap()}${b}`);
    }
  }
}

/** The tree as a JavaScript function, over helpers written here from the language's rules. */
function reference(node: Expr, degrees: boolean): (x: number, vars: Record<string, number>) => number {
  const near = (result: number, a: number, b: number) =>
    Math.abs(result) <= 1e-12 * Math.max(Math.abs(a), Math.abs(b)) ? 0 : result;
  const helpers = {
    add: (a: number, b: number) => near(a + b, a, b),
    sub: (a: number, b: number) => near(a - b, a, b),
    fact: (n: number) => {
      if (!Number.isFinite(n) || n < 0 || Math.floor(n) !== n) return NaN;
      return n > 170 ? Infinity : Array.from({ length: n }, (_, i) => i + 1).reduce((p, k) => p * k, 1);
    },
    fn: (name: string, a: number): number => {
      if (name === "sin" || name === "cos" || name === "tan") return trig(name, a, degrees);
      const inverse = { asin: Math.asin, acos: Math.acos, atan: Math.atan }[name];
      if (inverse) return degrees ? (inverse(a) * 180) / Math.PI : inverse(a);
      const ln = { ln: Math.log, log: (v: number) => Math.log10(v) }[name];
      if (ln) return ln(a);
      return (Math as unknown as Record<string, (v: number) => number>)[name](a);
    },
  };
  const source = (n: Expr): string => {
    switch (n.type) {
      case "number":
        return `(${n.value})`;
      case "x":
        return "x";
      case "variable":
        return `(vars[${JSON.stringify(n.name)}] ?? NaN)`;
      case "negation":
        return `(-${source(n.a)})`;
      case "factorial":
        return `h.fact(${source(n.a)})`;
      case "function":
        return `h.fn(${JSON.stringify(n.name)}, ${source(n.a)})`;
      case "binary":
        if (n.op === "+") return `h.add(${source(n.a)}, ${source(n.b)})`;
        if (n.op === "-") return `h.sub(${source(n.a)}, ${source(n.b)})`;
        return `(${source(n.a)} ${n.op === "^" ? "**" : n.op} ${source(n.b)})`;
    }
  };
  // The reference is JavaScript's own arithmetic over the same tree, compiled once.
  // eslint-disable-next-line @typescript-eslint/no-implied-eval
  const run = new Function("h", "x", "vars", `return ${source(node)};`) as (
    h: typeof helpers,
    x: number,
    v: Record<string, number>,
  ) => number;
  return (x, vars) => run(helpers, x, vars);
}

const agree = (a: number, b: number) =>
  Object.is(a, b) ||
  (Number.isNaN(a) && Number.isNaN(b)) ||
  Math.abs(a - b) <= 1e-12 * Math.max(Math.abs(a), Math.abs(b));

describe("random expressions", () => {
  it("parse back from their typed form and evaluate as the reference does", () => {
    fc.assert(
      fc.property(
        tree,
        fc.array(fc.nat(), { minLength: 1, maxLength: 64 }),
        fc.double({ min: -50, max: 50, noNaN: true }),
        fc.boolean(),
        (generated, choices, x, degrees) => {
          let next = 0;
          const typed = print(generated, () => choices[next++ % choices.length]);
          const vars = { a: 1.5, b: -2 };
          const parsed = parseExpression(typed, { vars: [...letters] });
          const engine = evaluateExpression(parsed, x, { degrees, vars });
          const expected = reference(generated, degrees)(x, vars);
          if (!agree(engine, expected)) throw new Error(`${typed}: ${engine} ≠ ${expected}`);
        },
      ),
      { seed, numRuns: 3000 },
    );
  });

  const pieces = [
    "1",
    "2.5",
    ".",
    "e",
    "E",
    "x",
    "a",
    "Q",
    "sin",
    "ln",
    "ans",
    "foo",
    "pi",
    "π",
    "√",
    "2e-1",
    "1e400",
    "(",
    ")",
    "|",
    "!",
    "^",
    "-",
    "+",
    "*",
    "/",
    " ",
    "#",
    "=",
    "−",
    "×",
    "÷",
    "·",
    "\t",
    "é",
    "𝑥",
    "<=",
    "_",
    "[",
    "]",
  ];
  const garbage = fc.array(fc.constantFrom(...pieces), { maxLength: 40 }).map((parts) => parts.join(""));

  it("never throw anything but the engine's own error, and every tool answers", () => {
    fc.assert(
      fc.property(
        garbage,
        fc.constantFrom<"any" | string[]>("any", [], ["a", "Q"]),
        fc.boolean(),
        (text, vars, ans) => {
          let tree: Expr | undefined;
          try {
            tree = parseExpression(text, { vars, ans });
          } catch (error) {
            expect(error).toBeInstanceOf(ExpressionError);
            expect((error as Error).message).toMatch(
              /^(Unknown name ".*"|Unexpected ".+"|Expression ends too early|Missing \)|Missing closing \|)$/su,
            );
          }
          if (tree) expect(typeof evaluateExpression(tree, 1, { degrees: ans, vars: { a: 2 } })).toBe("number");
          const calc = calcEvaluate(text, 3, ans);
          expect("value" in calc ? typeof calc.value : typeof calc.error).toMatch(/^(number|string)$/);
          const pad = padValue(text);
          expect(pad === null || typeof pad === "string").toBe(true);
          expect(typeof plainToTex(text)).toBe("string");
        },
      ),
      { seed, numRuns: 5000 },
    );
  });

  it("format every number as text", () => {
    fc.assert(
      fc.property(fc.double(), (number) => {
        expect(formatNumber(number)).toMatch(/^(Not a number|∞|−∞|-?\d+(\.\d+)?(e[+-]\d+)?)$/);
      }),
      { seed, numRuns: 5000 },
    );
  });
});
