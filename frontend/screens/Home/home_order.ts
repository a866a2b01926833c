// The Home screen's pages: one per assignment, unfinished first, then by due date, then by name.
import type { Course, CourseModelAssignment, SetupProgress } from "../../api";

export interface HomeEntry {
  course: Course;
  a: CourseModelAssignment;
  /** The assignment's setup progress; absent when the list has none for it. */
  p?: SetupProgress;
}

export const isFinished = (entry: HomeEntry): boolean => entry.p?.status === "done";

const UNDATED = "9999";

/** Unfinished before finished, then by due text (undated last), then by name. */
export function homeOrder(entries: readonly HomeEntry[]): HomeEntry[] {
  return [...entries].sort((x, y) => {
    const finished = Number(isFinished(x)) - Number(isFinished(y));
    if (finished !== 0) return finished;
    const dx = x.a.due ?? UNDATED;
    const dy = y.a.due ?? UNDATED;
    if (dx !== dy) return dx < dy ? -1 : 1;
    return x.a.name.localeCompare(y.a.name);
  });
}

/** A course's pages: each model assignment with its progress entry. */
export function courseEntries(
  course: Course,
  assignments: readonly CourseModelAssignment[],
  progress: readonly SetupProgress[],
): HomeEntry[] {
  const byId = new Map(progress.map((entry) => [entry.assignmentId, entry]));
  return assignments.map((a) => {
    const p = byId.get(a.id);
    return p ? { course, a, p } : { course, a };
  });
}

/** The index shown: the stored one kept within the pages. */
export const clampIndex = (index: number, count: number): number => Math.max(0, Math.min(index, count - 1));

/** "{i} of {n}", with " · finished" once the page is among the finished ones. */
export function pageCount(index: number, entries: readonly HomeEntry[]): string {
  const unfinished = entries.filter((entry) => !isFinished(entry)).length;
  const finished = unfinished < entries.length && index >= unfinished;
  return `${index + 1} of ${entries.length}${finished ? " · finished" : ""}`;
}
