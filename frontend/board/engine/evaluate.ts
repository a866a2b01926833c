import { trig } from "./trig";
import type { Expr, FunctionName } from "./tree";

export interface EvaluateOptions {
  degrees?: boolean;
  vars?: Readonly<Record<string, number>>;
}

const toRadians = Math.PI / 180;

const functions: Record<Exclude<FunctionName, "sin" | "cos" | "tan">, (a: number) => number> = {
  asin: Math.asin,
  acos: Math.acos,
  atan: Math.atan,
  sinh: Math.sinh,
  cosh: Math.cosh,
  tanh: Math.tanh,
  exp: Math.exp,
  ln: Math.log,
  log: Math.log10,
  sqrt: Math.sqrt,
  cbrt: Math.cbrt,
  abs: Math.abs,
  floor: Math.floor,
  ceil: Math.ceil,
};

export function factorial(n: number): number {
  if (!Number.isInteger(n) || n < 0) return NaN;
  if (n > 170) return Infinity;
  let product = 1;
  for (let i = 2; i <= n; i += 1) product *= i;
  return product;
}

/** A sum or difference that cancels to within 1e-12 of its operands' scale is 0 (0.1 + 0.2 − 0.3). */
export function cancelled(result: number, a: number, b: number): number {
  return Math.abs(result) <= 1e-12 * Math.max(Math.abs(a), Math.abs(b)) ? 0 : result;
}

function apply(name: FunctionName, a: number, degrees: boolean): number {
  switch (name) {
    case "sin":
    case "cos":
    case "tan":
      return trig(name, a, degrees);
    case "asin":
    case "acos":
    case "atan":
      return degrees ? functions[name](a) / toRadians : functions[name](a);
    default:
      return functions[name](a);
  }
}

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);

function walk(node: Expr, x: number, degrees: boolean, vars: Readonly<Record<string, number>>): number {
  switch (node.type) {
    case "number":
      return node.value;
    case "x":
      return x;
    case "variable":
      return hasOwn(vars, node.name) ? vars[node.name] : NaN;
    case "negation":
      return -walk(node.a, x, degrees, vars);
    case "factorial":
      return factorial(walk(node.a, x, degrees, vars));
    case "function":
      return apply(node.name, walk(node.a, x, degrees, vars), degrees);
    case "binary": {
      const a = walk(node.a, x, degrees, vars);
      const b = walk(node.b, x, degrees, vars);
      switch (node.op) {
        case "+":
          return cancelled(a + b, a, b);
        case "-":
          return cancelled(a - b, a, b);
        case "*":
          return a * b;
        case "/":
          return a / b;
        case "^":
          return Math.pow(a, b);
      }
    }
  }
}

const noVars: Readonly<Record<string, number>> = {};

/** The value of the tree at x; never throws: what has no value is NaN, overflows are infinities. */
export function evaluateExpression(tree: Expr, x: number, options: EvaluateOptions = {}): number {
  return walk(tree, x, options.degrees ?? false, options.vars ?? noVars);
}
