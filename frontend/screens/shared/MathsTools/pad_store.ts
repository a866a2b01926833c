// The working pads in local storage: per scope, each page's lines under its question's label
// ("#2" and up only among equal labels), so working stays with its question when a re-read
// inserts or reorders questions, and any label is an ordinary key.

import { PAD_KEY_PREFIX } from "../../../state";

export const GHOST_KEY = "ardel.pad.ghost";

/** A pad page: a question's label (and text), or the one page "Working" of a course. */
export interface PadPage {
  index: number;
  label: string;
  /** Where the page's lines are stored: the label, then "#2", "#3" … for later equal labels. */
  key: string;
  /** The question's text; null for the page "Working". */
  text: string | null;
}

/** The lines of each page, by `padKey`. */
export type Pads = ReadonlyMap<string, readonly string[]>;

export const padKey = (page: Pick<PadPage, "key">) => page.key;

/** The keys of labels in their order: each label, then "#2", "#3" … for its later repeats. */
function labelKeys(labels: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return labels.map((label) => {
    const count = (seen.get(label) ?? 0) + 1;
    seen.set(label, count);
    return count === 1 ? label : `${label}#${count}`;
  });
}

/** The pages of an assignment's questions in their order, or the single page "Working". */
export function padPages(questions: ReadonlyArray<{ label: string; text: string }>): PadPage[] {
  if (questions.length === 0) return [{ index: 0, label: "Working", key: "Working", text: null }];
  const keys = labelKeys(questions.map((question) => question.label));
  return questions.map((question, index) => ({ index, label: question.label, key: keys[index], text: question.text }));
}

/** Pads stored under "<index>:<label>" by earlier versions: each gets its label's key, the
 * equal labels in the order of their old places; a key already stored wins. */
function withLabelKeys(pads: Map<string, string[]>): Map<string, string[]> {
  const old = [...pads.keys()]
    .map((key) => ({ key, match: /^(\d+):([\s\S]*)$/.exec(key) }))
    .filter((entry): entry is { key: string; match: RegExpExecArray } => entry.match !== null)
    .sort((a, b) => Number(a.match[1]) - Number(b.match[1]));
  const keys = labelKeys(old.map((entry) => entry.match[2]));
  old.forEach((entry, i) => {
    if (!pads.has(keys[i])) pads.set(keys[i], pads.get(entry.key) ?? []);
  });
  return pads;
}

function storage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

const isLines = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((line) => typeof line === "string");

/** The stored pads of a scope; storage that cannot be read, and values of the wrong shape, count as none. */
export function readPads(scope: string): Pads {
  const pads = new Map<string, string[]>();
  try {
    const stored: unknown = JSON.parse(storage()?.getItem(PAD_KEY_PREFIX + scope) ?? "{}");
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return pads;
    for (const [key, lines] of Object.entries(stored)) if (isLines(lines)) pads.set(key, lines);
  } catch {
    // An unreadable pad is an empty one.
  }
  return withLabelKeys(pads);
}

/** Writes a scope's pads back; a failing write is dropped and the pad works on in memory. */
export function writePads(scope: string, pads: Pads): void {
  const stored: Record<string, readonly string[]> = Object.create(null) as Record<string, readonly string[]>;
  for (const [key, lines] of pads) stored[key] = lines;
  try {
    storage()?.setItem(PAD_KEY_PREFIX + scope, JSON.stringify(stored));
  } catch {
    // Dropped: the pad keeps working in memory.
  }
}

/** Whether the ghost of the previous page shows: on unless it was switched off. */
export function readGhost(): boolean {
  try {
    return storage()?.getItem(GHOST_KEY) !== "false";
  } catch {
    return true;
  }
}

export function writeGhost(on: boolean): void {
  try {
    storage()?.setItem(GHOST_KEY, String(on));
  } catch {
    // Dropped: the switch holds for this pad.
  }
}
