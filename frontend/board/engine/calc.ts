import { ExpressionError } from "./errors";
import { evaluateExpression } from "./evaluate";
import { formatNumber } from "./format";
import { parseExpression } from "./parse";
import { usesX } from "./tree";

/** A function of x for a plot's curve: the names of values are its variables. Throws on a syntax error. */
export function compileExpression(text: string, values?: Readonly<Record<string, number>>): (x: number) => number {
  const vars = values ?? {};
  const tree = parseExpression(text, { vars: Object.keys(vars) });
  return (x) => evaluateExpression(tree, x, { vars });
}

export type CalcResult = { value: number } | { error: string };

/** The calculator: a syntax error or the use of x is an error to show, never an exception. */
export function calcEvaluate(text: string, ans: number, degrees: boolean): CalcResult {
  try {
    const tree = parseExpression(text, { ans: true });
    if (usesX(tree)) return { error: "x is for graphs. Use the Graph tab." };
    return { value: evaluateExpression(tree, 0, { degrees, vars: { ans } }) };
  } catch (error) {
    if (error instanceof ExpressionError) return { error: error.message };
    throw error;
  }
}

const operatorMarks = /[-+*/^!×÷√]/;
const functionWords = /sqrt|sin|cos|tan|ln|log/;

/** The value a working-pad line shows beside it, or null for a line that is no calculation. */
export function padValue(line: string): string | null {
  if (line.includes("=")) return null;
  if (!operatorMarks.test(line) && !functionWords.test(line)) return null;
  const result = calcEvaluate(line, 0, false);
  return "value" in result && Number.isFinite(result.value) ? formatNumber(result.value) : null;
}
