// The answers typed in the setup takeover but not sent yet, for the length of the run: a
// takeover closed with "Finish later" (or any other way) shows them again on the question
// they were typed for, as a session keeps its unsent draft. Keyed by assignment and question,
// and forgotten with the assignment's course.
import { forgetWith } from "../../state";
import type { Prefill } from "./setup_flow";

interface Kept {
  courseId: number;
  assignmentId: number;
  draft: Prefill;
}

let drafts = new Map<string, Kept>();
forgetWith("setupDrafts", (gone) => {
  for (const [key, kept] of drafts) {
    if (gone === null || kept.courseId === gone.courseId || gone.assignmentIds.includes(kept.assignmentId))
      drafts.delete(key);
  }
});

const keyOf = (assignmentId: number, questionId: string) => `${assignmentId}:${questionId}`;

/** The unsent answer typed for this question, if any. */
export function draftOf(assignmentId: number, questionId: string): Prefill | null {
  return drafts.get(keyOf(assignmentId, questionId))?.draft ?? null;
}

export function keepDraft(courseId: number, assignmentId: number, questionId: string, draft: Prefill): void {
  drafts.set(keyOf(assignmentId, questionId), { courseId, assignmentId, draft });
}

/** The question's answer was sent: what it shows next comes from the stored answer. */
export function dropDraft(assignmentId: number, questionId: string): void {
  drafts.delete(keyOf(assignmentId, questionId));
}

/** Starts afresh with no drafts (between tests). */
export function forgetSetupDrafts(): void {
  drafts = new Map();
}
