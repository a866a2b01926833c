// Milestones and setups as the assignment commands answer them, for the screens' tests.
import type { Milestone, SetupQuestion, SetupState, WorkNote } from "../api";

export const milestone = (
  id: number,
  status: Milestone["status"] = "todo",
  extra: Partial<Milestone> = {},
): Milestone => ({
  id,
  position: id,
  title: `Step ${id}`,
  detail: "",
  doneWhen: "",
  kind: "build",
  concepts: [],
  status,
  doneAt: null,
  ...extra,
});

export const planned = (
  milestones: Milestone[],
  scope: SetupState["scope"] = { summary: "Your part" },
): SetupState => ({
  assignmentId: 7,
  status: "planned",
  questions: [],
  answers: {},
  scope,
  milestones,
});

export const answering = (questions: SetupQuestion[], answers: SetupState["answers"] = {}): SetupState => ({
  assignmentId: 7,
  status: "answering",
  questions,
  answers,
  scope: null,
  milestones: [],
});

/** An open note on a line of a work file, as `work_notes` lists it. */
export const workNote = (id: number, relPath: string, line: number): WorkNote => ({
  id,
  relPath,
  line,
  lineText: "",
  text: `Note ${id}`,
  kind: "fix",
  status: "open",
  createdAt: 0,
});
