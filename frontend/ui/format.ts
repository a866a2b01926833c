// Formatters for times, sizes, counts and due dates. No React here.
import type { CourseModel, Unit } from "../api";

/** "1 unit", "2 units"; the plural form when it is not the word with an "s". */
export function plural(count: number, word: string, many = `${word}s`): string {
  return `${count.toLocaleString("en-US")} ${count === 1 ? word : many}`;
}

const nowSeconds = () => Math.floor(Date.now() / 1000);

/** How long ago a Unix time was, rounded into the next unit when it reaches it. */
export function timeAgo(seconds: number, now = nowSeconds()): string {
  const elapsed = Math.max(0, now - seconds);
  if (elapsed < 90) return "just now";
  const minutes = Math.round(elapsed / 60);
  if (elapsed < 3600 && minutes < 60) return `${minutes} min ago`;
  const hours = Math.round(elapsed / 3600);
  if (elapsed < 86_400 && hours < 24) return `${hours} h ago`;
  if (elapsed < 172_800) return "yesterday";
  if (elapsed < 604_800) return `${Math.round(elapsed / 86_400)} days ago`;
  return new Date(seconds * 1000).toLocaleDateString("en-US", { month: "short", day: "numeric" });
}

/** A size in B, KB or MB, rounded into the next unit when it reaches it. */
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const kilobytes = Math.round(bytes / 1024);
  if (bytes < 1_048_576 && kilobytes < 1024) return `${kilobytes} KB`;
  return `${(bytes / 1_048_576).toFixed(1).replace(/\.0$/, "")} MB`;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** Today's local date as YYYY-MM-DD. */
export function todayText(now = new Date()): string {
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

const DUE = /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}))?/;

/** The local date and time of a due text; a date alone means 23:59. A day the calendar does not have is no date. */
export function parseDue(due: string): Date {
  const match = DUE.exec(due);
  if (!match) return new Date(Number.NaN);
  const [, y, m, d, hh, mm] = match;
  const at = new Date(
    Number(y),
    Number(m) - 1,
    Number(d),
    hh === undefined ? 23 : Number(hh),
    mm === undefined ? 59 : Number(mm),
  );
  if (at.getMonth() !== Number(m) - 1 || at.getDate() !== Number(d)) return new Date(Number.NaN);
  return at;
}

/** The due text names a real day. */
export const readableDue = (due: string): boolean => !Number.isNaN(parseDue(due).getTime());

/** "Fri 3 Oct", with ", 9:30 am" for a due text with a time; "No date" for none. */
export function dueLabel(due: string | null | undefined): string {
  if (!due) return "No date";
  const at = parseDue(due);
  if (Number.isNaN(at.getTime())) return due;
  const weekday = at.toLocaleDateString("en-GB", { weekday: "short" });
  const day = at.toLocaleDateString("en-GB", { day: "numeric", month: "short" });
  const date = `${weekday} ${day}`;
  if (!due.includes("T")) return date;
  return `${date}, ${at.toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit" }).toLowerCase()}`;
}

const midnight = (date: Date) => new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();

/** Whole days from today's local midnight to the due date's. */
export function daysFromToday(due: string, now = new Date()): number {
  return Math.round((midnight(parseDue(due)) - midnight(now)) / 86_400_000);
}

/** "today", "tomorrow", "in 3 days", "2 days ago"; nothing for a due text that names no real day. */
export function relativeDay(due: string, now = new Date()): string {
  const days = daysFromToday(due, now);
  if (Number.isNaN(days)) return "";
  if (days === 0) return "today";
  if (days === 1) return "tomorrow";
  if (days === -1) return "yesterday";
  return days > 1 ? `in ${days} days` : `${-days} days ago`;
}

export type UnitPhase = "done" | "now" | "later";

/** Where a unit stands today; dates compare as texts. */
export function unitPhase(unit: Pick<Unit, "starts" | "ends">, today = todayText()): UnitPhase {
  if (unit.ends && unit.ends < today) return "done";
  if (unit.starts && unit.starts <= today && (!unit.ends || unit.ends >= today)) return "now";
  return "later";
}

/** The nearest assessment due today or later, or null. */
export function nextDeadline(model: Pick<CourseModel, "assessments">, today = todayText()) {
  let next: CourseModel["assessments"][number] | null = null;
  for (const assessment of model.assessments) {
    if (!assessment.due || assessment.due.slice(0, 10) < today) continue;
    if (next === null || assessment.due < next.due!) next = assessment;
  }
  return next;
}

/** The rail's short name of a course: "C161" for "CS 161 Operating Systems", "BIO" for "Biology". */
export function courseBadge(name: string): string {
  const match = /^(\p{L}+)\s*(\d+)/u.exec(name);
  if (match) return `${graphemes(match[1], 1).toUpperCase()}${match[2]}`.slice(0, 5);
  return graphemes(name.replace(/\s+/g, ""), 3).toUpperCase();
}

const characters = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/** The first `count` characters as the reader sees them: an emoji or an accented letter stays whole. */
function graphemes(text: string, count: number): string {
  let kept = "";
  let seen = 0;
  for (const { segment } of characters.segment(text)) {
    if (seen++ === count) break;
    kept += segment;
  }
  return kept;
}
