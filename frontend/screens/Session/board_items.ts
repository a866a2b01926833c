// What the screen reads of a session's board items: their kinds, the director's latest item,
// whether it hands the student over to the editor or the draft, and the shapes of the values
// the records carry as any JSON (work checks, milestone cards, photos, the summary).
import type { BoardItem, SessionView, WorkNote } from "../../api";

/** The text the system stores for a turn of photos without words. */
export const PHOTOS_ONLY_TEXT = "Here's my work.";
/** The text the system stores for a work check asked without words. */
export const CHECK_TEXT = "Check my work";

export type Handoff = "code" | "document";

export const isStudentItem = (item: BoardItem) => item.student !== null;
export const isCheckItem = (item: BoardItem) => item.check !== null && item.check !== undefined;

/** The last item of the board that is neither the student's nor a work check. */
export function latestDirectorItem(items: readonly BoardItem[]): BoardItem | null {
  for (let at = items.length - 1; at >= 0; at--) {
    if (!isStudentItem(items[at]) && !isCheckItem(items[at])) return items[at];
  }
  return null;
}

/** A session on an assignment's track, with its assignment. */
export const isAssignmentSession = (view: Pick<SessionView, "track" | "assignmentId">) =>
  view.track === "assignment" && view.assignmentId !== null;

const CODE_ASK =
  /\b(?:write|create|build|implement)\b[^.!?\n\r]{0,100}?(?:\b(?:script|program|code|function)\b|\.py\b)/i;
const DOCUMENT_ASK =
  /\b(?:write|draft|revise|rewrite|outline)\b[^.!?\n\r]{0,100}?\b(?:essay|report|paragraph|draft|thesis|introduction|conclusion|outline)\b/i;

function hasCodeExercise(blocks: unknown): boolean {
  if (!Array.isArray(blocks)) return false;
  return blocks.some((block: unknown) => {
    if (typeof block !== "object" || block === null) return false;
    const { type, language } = block as { type?: unknown; language?: unknown };
    return type === "exercise" && language !== "math" && language !== "text";
  });
}

/** Whether the director's item hands the student over to the code editor or the draft. */
export function handoffOf(item: BoardItem, assignmentSession: boolean): Handoff | null {
  if (!assignmentSession || item.wrapUp || item.milestone !== null) return null;
  if (item.handoff !== null) {
    if (item.handoff === "none") return null;
    return item.handoff === "document" ? "document" : "code";
  }
  if (item.workInEditor !== null) return item.workInEditor ? "code" : null;
  if (hasCodeExercise(item.blocks)) return "code";
  const say = item.say ?? "";
  if (CODE_ASK.test(say)) return "code";
  if (DOCUMENT_ASK.test(say)) return "document";
  return null;
}

export interface MilestoneCard {
  done: string;
  next: string | null;
}

/** The milestone an item confirms, as its card shows it. */
export function milestoneCardOf(item: BoardItem): MilestoneCard | null {
  if (item.milestone === null) return null;
  const { done, next } = item.milestone;
  return { done: typeof done === "string" ? done : "", next: typeof next === "string" ? next : null };
}

export interface ChangedFile {
  path: string;
  lines: number | null;
}

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? (value as unknown[]) : []);
const fieldOf = (value: unknown, key: string): unknown =>
  typeof value === "object" && value !== null ? (value as Record<string, unknown>)[key] : undefined;

export interface WorkCheck {
  reviewed: boolean;
  changed: ChangedFile[];
  notes: WorkNote[];
}

/** A work check as the board stores it; parts of another shape are left out. */
export function workCheckOf(check: unknown): WorkCheck | null {
  if (typeof check !== "object" || check === null) return null;
  const { reviewed, changed, notes } = check as Record<string, unknown>;
  return {
    reviewed: reviewed === true,
    changed: listOf(changed)
      .filter((file): file is { path: string; lines?: unknown } => typeof fieldOf(file, "path") === "string")
      .map((file) => ({ path: file.path, lines: typeof file.lines === "number" ? file.lines : null })),
    notes: listOf(notes).filter((note): note is WorkNote => typeof fieldOf(note, "text") === "string"),
  };
}

/** The pictures of a student item (data-URL texts). */
export function photosOf(photos: unknown): string[] {
  return Array.isArray(photos) ? photos.filter((photo): photo is string => typeof photo === "string") : [];
}

export interface WrapUpSummary {
  minutes: number;
  checks: number;
  checksRight: number;
  cardsAdded: number;
  did: string[];
  nextTime: string | null;
}

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** The session summary as the wrap-up shows it; a summary without a reflection has no `did` or `nextTime`. */
export function wrapUpOf(summary: unknown): WrapUpSummary {
  const fields = typeof summary === "object" && summary !== null ? (summary as Record<string, unknown>) : {};
  const { did, nextTime } = fields;
  return {
    minutes: count(fields.minutes),
    checks: count(fields.checks),
    checksRight: count(fields.checksRight),
    cardsAdded: count(fields.cardsAdded),
    did: Array.isArray(did) ? did.filter((line): line is string => typeof line === "string" && line.trim() !== "") : [],
    nextTime: typeof nextTime === "string" && nextTime.trim() !== "" ? nextTime : null,
  };
}

const hasMember = (object: object, name: string) => Object.prototype.hasOwnProperty.call(object, name);

/** Whether two values read from JSON are the same value (object members in any order). */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    for (let at = 0; at < a.length; at++) if (!sameJson(a[at], b[at])) return false;
    return true;
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let members = 0;
  for (const name in left) {
    if (!hasMember(right, name) || !sameJson(left[name], right[name])) return false;
    members++;
  }
  for (const name in right) if (--members < 0 || !hasMember(left, name)) return false;
  return true;
}

/**
 * A fresh view whose items that did not change are the very objects already on screen, so a
 * turn's reply redraws only the items it added or changed.
 */
export function keepSettledItems(before: SessionView | null | undefined, fresh: SessionView): SessionView {
  if (!before || before.id !== fresh.id) return fresh;
  const onScreen = new Map(before.items.map((item) => [item.key, item]));
  let kept = 0;
  const items = fresh.items.map((item) => {
    const old = onScreen.get(item.key);
    // Compared member by member in place, without writing either out again.
    if (old === undefined || old.createdAt !== item.createdAt || !sameJson(old, item)) return item;
    kept++;
    return old;
  });
  return kept === 0 ? fresh : { ...fresh, items };
}
