// Setting an assignment up, and its milestones.
import { invoke } from "./shell";
import type { Milestone, MilestoneEdit, SetupProgress, SetupQuestion, SetupState } from "./types";

export const setupApi = {
  view: (assignmentId: number) => invoke<SetupState | null>("assignment_setup", { assignmentId }),
  progress: (courseId: number) => invoke<SetupProgress[]>("assignment_progress", { courseId }),
  start: (assignmentId: number, fresh = false) => invoke<SetupState>("start_assignment_setup", { assignmentId, fresh }),
  answer: (assignmentId: number, questionId: string, answer: string | null) =>
    invoke<null>("answer_setup", { assignmentId, questionId, answer }),
  plan: (assignmentId: number) => invoke<SetupState>("plan_assignment", { assignmentId }),
  edit: (edit: MilestoneEdit) => invoke("edit_milestone", { edit }),
  add: (assignmentId: number, title: string, doneWhen = "") =>
    invoke<number>("add_milestone", { assignmentId, milestone: { title, doneWhen } }),
  remove: (id: number) => invoke<null>("delete_milestone", { id }),
  /** Puts a deleted milestone back with its id, place, texts and state. */
  restore: (assignmentId: number, milestone: Milestone) =>
    invoke<null>("restore_milestone", { assignmentId, milestone }),
  reorder: (assignmentId: number, ids: number[]) => invoke<null>("reorder_milestones", { assignmentId, ids }),
  restart: (assignmentId: number, milestoneId?: number | null) =>
    invoke<null>("restart_assignment", { assignmentId, milestoneId: milestoneId ?? null }),
};

/** The first milestone still to do, in list order. */
export function firstTodo(milestones: readonly Milestone[]): Milestone | null {
  return milestones.find((milestone) => milestone.status === "todo") ?? null;
}

/** The setup questions not answered yet, in question order. */
export function openQuestions(state: SetupState): SetupQuestion[] {
  return state.questions.filter((question) => !Object.prototype.hasOwnProperty.call(state.answers, question.id));
}
