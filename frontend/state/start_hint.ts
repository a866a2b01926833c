// Which first screen the page paints before its script runs: the prerendered sign-in, or the
// outline of a screen when the student was signed in last time. The page's first script reads
// the same key (see prerender.ts), so it stays a plain string with no other state behind it.
// Beside it, the course list of the last signed-in start, so that the next start can draw
// Home at once, before the account and the courses have answered.
import type { Course } from "../api";
import { forgetWith } from "./kept_stores";

export const START_HINT_KEY = "ardel.start";
export const SIGNED_IN_START = "signed-in";
export const KEPT_COURSES_KEY = "ardel.start.courses";

/** Remembers whether the account was signed in, for the next start's first paint; signed
 * out, the kept course list goes too. */
export function rememberStart(signedIn: boolean): void {
  try {
    if (signedIn) {
      localStorage.setItem(START_HINT_KEY, SIGNED_IN_START);
    } else {
      localStorage.removeItem(START_HINT_KEY);
      localStorage.removeItem(KEPT_COURSES_KEY);
    }
  } catch {
    // Without storage every start paints the sign-in first, then the screen that applies.
  }
}

/** Keeps the course list of a signed-in start for the next start. */
export function keepCourses(courses: readonly Course[]): void {
  try {
    localStorage.setItem(KEPT_COURSES_KEY, JSON.stringify(courses));
  } catch {
    // Without storage the next start waits for the list.
  }
}

const isCourse = (value: unknown): value is Course => {
  const course = value as Partial<Course> | null;
  return (
    typeof course === "object" &&
    course !== null &&
    typeof course.id === "number" &&
    typeof course.name === "string" &&
    (course.code === null || typeof course.code === "string") &&
    typeof course.folder === "string" &&
    typeof course.fileCount === "number" &&
    typeof course.assignmentCount === "number" &&
    (course.syllabusFileId === null || typeof course.syllabusFileId === "number")
  );
};

/** The course list kept by the last start, when it was signed in and had courses; else null
 * (also for anything in storage that is not such a list). */
export function keptCourses(): Course[] | null {
  try {
    if (localStorage.getItem(START_HINT_KEY) !== SIGNED_IN_START) return null;
    const kept: unknown = JSON.parse(localStorage.getItem(KEPT_COURSES_KEY) ?? "null");
    return Array.isArray(kept) && kept.length > 0 && kept.every(isCourse) ? kept : null;
  } catch {
    return null;
  }
}

// The kept list loses a removed course at once (the next start draws no row of it), and goes at sign-out.
forgetWith("keptCourses", (gone) => {
  try {
    if (gone === null) {
      localStorage.removeItem(KEPT_COURSES_KEY);
      return;
    }
    const kept: unknown = JSON.parse(localStorage.getItem(KEPT_COURSES_KEY) ?? "null");
    if (Array.isArray(kept))
      localStorage.setItem(
        KEPT_COURSES_KEY,
        JSON.stringify(kept.filter((course) => (course as Partial<Course> | null)?.id !== gone.courseId)),
      );
  } catch {
    // Without storage there is no kept list.
  }
});
