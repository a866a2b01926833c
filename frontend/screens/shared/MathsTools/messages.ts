// What the maths tools hand over to the question field.
import type { PadPage } from "./pad_store";

/** A page's working as numbered steps: "My working for Q2:" and "1. …", blank lines dropped. */
export function workingMessage(page: Pick<PadPage, "label" | "text">, lines: readonly string[]): string {
  const head = page.text === null ? "My working:" : `My working for ${page.label}:`;
  const steps = lines
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line, i) => `${i + 1}. ${line}`);
  return [head, ...steps].join("\n");
}

/** A number rounded to two decimals and written shortest. */
export const twoDecimals = (value: number) => String(Math.round(value * 100) / 100 + 0);

/** A description of the graph: its curves, slider values and x range. */
export function graphMessage(
  expressions: readonly string[],
  values: ReadonlyArray<readonly [string, number]>,
  x: readonly [number, number],
): string {
  const curves = expressions.map((expression) => `y = ${expression}`).join(" and ");
  const sliders = values.length
    ? ` with ${values.map(([name, value]) => `${name} = ${twoDecimals(value)}`).join(", ")}`
    : "";
  return `I'm graphing ${curves}${sliders} (x from ${twoDecimals(x[0])} to ${twoDecimals(x[1])}).`;
}
