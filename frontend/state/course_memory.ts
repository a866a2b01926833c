// What the screens keep for the length of the run about a course's assignments and sessions
// (plan changes, setup drafts, session states) goes with what it belongs to: all of it at
// sign-out, a course's part when the course is removed. The program gives a removed row's id
// to the next new one, so what is kept under an old id would otherwise show on a new row.

/** How a store forgets what belongs to one course, or (null) everything it holds. */
export type Forget = (courseId: number | null) => void;

const stores = new Set<Forget>();

/** Registers a store's way of forgetting, for the length of the page. */
export function forgetWithCourse(forget: Forget): void {
  stores.add(forget);
}

/** Forgets what is kept about one course, or (null) about every course. */
export function forgetCourse(courseId: number | null): void {
  for (const forget of stores) forget(courseId);
}
