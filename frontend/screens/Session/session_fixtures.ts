// Session views and board items as the program answers them, for the screen's tests.
import type { BoardItem, Milestone, SessionView } from "../../api";

export const item = (key: string, fields: Partial<BoardItem> = {}): BoardItem => ({
  key,
  say: null,
  blocks: [],
  wrapUp: false,
  handoff: null,
  workInEditor: null,
  milestone: null,
  reply: null,
  tryQuestion: null,
  student: null,
  photos: null,
  check: null,
  createdAt: 1_700_000_000,
  ...fields,
});

export const said = (key: string, say: string, fields: Partial<BoardItem> = {}) => item(key, { say, ...fields });
export const student = (key: string, text: string, photos: string[] | null = null) =>
  item(key, { student: text, photos });

export const milestone = (id: number, title: string, doneWhen = ""): Milestone => ({
  id,
  position: id,
  title,
  detail: "",
  doneWhen,
  kind: "build",
  concepts: [],
  status: "todo",
  doneAt: null,
});

export const sessionView = (fields: Partial<SessionView> = {}): SessionView => ({
  id: 7,
  courseId: 1,
  assignmentId: null,
  track: "course",
  milestone: null,
  claimPending: false,
  startedAt: Math.floor(Date.now() / 1000) - 5 * 60,
  endedAt: null,
  summary: null,
  items: [],
  ...fields,
});

/** An assignment session of assignment 4 on its milestone "Parse the log file". */
export const workView = (fields: Partial<SessionView> = {}) =>
  sessionView({
    assignmentId: 4,
    track: "assignment",
    milestone: milestone(41, "Parse the log file", "Tests pass for every sample log"),
    ...fields,
  });
