// The calculator's history: every line evaluated again in order, each with the ans before it.
import { calcEvaluate, type CalcResult } from "../../../board/engine";

export const HISTORY_KEPT = 12;

export interface HistoryRow {
  text: string;
  result: CalcResult;
  /** The ans this line used: the last finite value before it, 0 at the start. */
  ans: number;
}

export function historyValues(lines: readonly string[], degrees: boolean): { rows: HistoryRow[]; ans: number } {
  let ans = 0;
  const rows = lines.map((text) => {
    const row = { text, result: calcEvaluate(text, ans, degrees), ans };
    if ("value" in row.result && Number.isFinite(row.result.value)) ans = row.result.value;
    return row;
  });
  return { rows, ans };
}

/** The history after a line entered without error: the corrected line replaced, or the line added and the oldest dropped. */
export function withEntered(lines: readonly string[], text: string, correcting: number | null): string[] {
  if (correcting !== null && correcting < lines.length) return lines.map((line, i) => (i === correcting ? text : line));
  return [...lines, text].slice(-HISTORY_KEPT);
}

const continuing = /^[\^!÷×+%/]/;

/** The input after a key that types: after a result, an operator key continues from ans. */
export function typedKey(input: string, text: string, hasHistory: boolean): string {
  if (input === "" && hasHistory && (continuing.test(text) || text === "-")) return `ans${text}`;
  return input + text;
}
