// The working pads in local storage: per scope, each page's lines under its place and
// label, so two questions with one label keep apart and any label is an ordinary key.

export const PAD_KEY_PREFIX = "ardel.pad.";
export const GHOST_KEY = "ardel.pad.ghost";

/** A pad page: a question's label (and text), or the one page "Working" of a course. */
export interface PadPage {
  index: number;
  label: string;
  /** The question's text; null for the page "Working". */
  text: string | null;
}

/** The lines of each page, by `padKey`. */
export type Pads = ReadonlyMap<string, readonly string[]>;

export const padKey = (page: Pick<PadPage, "index" | "label">) => `${page.index}:${page.label}`;

/** The pages of an assignment's questions in their order, or the single page "Working". */
export function padPages(questions: ReadonlyArray<{ label: string; text: string }>): PadPage[] {
  if (questions.length === 0) return [{ index: 0, label: "Working", text: null }];
  return questions.map((question, index) => ({ index, label: question.label, text: question.text }));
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
  return pads;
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
