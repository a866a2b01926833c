// The JSON forms of the records the program's commands answer with.

export interface Course {
  id: number;
  name: string;
  code: string | null;
  folder: string;
  fileCount: number;
  assignmentCount: number;
  syllabusFileId: number | null;
}

/** The folders a course folder scan passed over: relative paths, "" for the course folder itself. */
export interface SkippedFolders {
  /** Folders with files left out at the file limit. */
  leftOut: string[];
  /** Folders at the scan's depth limit, which are not entered. */
  tooDeep: string[];
  /** Folders holding names that are not valid text, whose files are left out. */
  unreadableNames: string[];
  /** The program's sentences telling what was passed over; empty when nothing was. */
  scanNotice: string;
}

export interface ImportedCourse extends SkippedFolders {
  course: Course;
  /** The folder scan stopped at its file limit (2,000 files). */
  truncated: boolean;
}

/** The reply of a rescan: the course, and what the scan passed over. */
export interface RescannedCourse extends Course, SkippedFolders {
  /** The folder scan stopped at its file limit (2,000 files). */
  truncated: boolean;
}

export interface Assignment {
  id: number;
  courseId: number;
  name: string;
  folder: string;
  dueAt: number | null;
  fileCount: number;
  modified: number;
}

export type FileKind = "pdf" | "text" | "doc" | "image" | "other";

export interface CourseFile {
  id: number;
  courseId: number;
  assignmentId: number | null;
  relPath: string;
  name: string;
  ext: string;
  kind: FileKind;
  size: number;
  modified: number;
  isSyllabus: boolean;
}

export interface TextLines {
  lines: string[];
  truncated: boolean;
  /** Present when the file's characters may be read wrongly: the doubt, for the student. */
  note?: string;
}

export interface PathInfo {
  path: string;
  name: string;
  isDir: boolean;
  size: number;
}

export interface FilePeek {
  name: string;
  text: string;
}

export interface IntakeResult {
  assignmentId: number | null;
  folder: string;
  files: string[];
  course: Course | null;
}

export interface Concept {
  id: number;
  name: string;
}

export interface Unit {
  id: number;
  title: string;
  starts: string | null;
  ends: string | null;
  summary: string;
  concepts: Concept[];
}

export interface Assessment {
  id: number;
  title: string;
  kind: string;
  due: string | null;
  weight: string | null;
  unitTitles: string[];
  assignmentId: number | null;
}

export interface ReadQuestion {
  label: string;
  text: string;
  concepts: string[];
}

export interface CourseModelAssignment {
  id: number;
  name: string;
  folder: string;
  summary: string | null;
  questions: ReadQuestion[];
  assessmentId: number | null;
  due: string | null;
  read: boolean;
}

export interface CourseModel {
  title: string | null;
  code: string | null;
  term: string | null;
  readAt: number | null;
  units: Unit[];
  assessments: Assessment[];
  assignments: CourseModelAssignment[];
}

export interface CourseReadReport {
  units: number;
  assessments: number;
  assignmentsRead: number;
  skipped: number;
  problems: string[];
  notes: string[];
}

export interface ReadProgress {
  courseId: number;
  label: string;
  done: number;
  total: number;
}

export interface UnitEdit {
  id: number;
  title: string;
  starts: string | null;
  ends: string | null;
  concepts: string[];
}

export interface AssessmentEdit {
  id: number | null;
  courseId: number;
  title: string;
  kind: string;
  weight: string | null;
  due: string | null;
  assignmentId: number | null;
}

export interface GeneratedLesson {
  id: string;
  notes: string[];
}

export interface Lesson {
  id: string;
  topic: string;
  title: string;
  assignmentId: number | null;
  createdAt: number;
  /** The lesson document as the AI component wrote it. */
  lesson: unknown;
  notes: string[];
}

export type MilestoneStatus = "todo" | "done" | "skipped";

export interface Milestone {
  id: number;
  position: number;
  title: string;
  detail: string;
  doneWhen: string;
  kind: string;
  concepts: string[];
  status: MilestoneStatus;
  doneAt: number | null;
}

export interface MilestoneEdit {
  id: number;
  title?: string;
  detail?: string;
  doneWhen?: string;
  status?: MilestoneStatus;
}

export interface SetupQuestion {
  id: string;
  text: string;
  kind: "choice" | "text";
  choices?: string[];
  required: boolean;
}

export interface SetupState {
  assignmentId: number;
  status: "answering" | "planned" | "done";
  questions: SetupQuestion[];
  answers: Record<string, string | null>;
  scope: Record<string, unknown> | null;
  milestones: Milestone[];
}

export interface SetupProgress {
  assignmentId: number;
  status: "new" | "answering" | "planned" | "done";
  done: number;
  total: number;
  current: string | null;
}

export interface WorkFileSummary {
  relPath: string;
  lines: number;
  added: number;
  removed: number;
  isNew: boolean;
  unreviewed: boolean;
}

export interface WorkNote {
  id: number;
  relPath: string;
  line: number;
  lineText: string;
  text: string;
  kind: "fix" | "good";
  status: "open" | "resolved";
  createdAt: number;
}

export interface BoardItem {
  key: string;
  say: string | null;
  blocks: unknown;
  wrapUp: boolean;
  handoff: string | null;
  workInEditor: boolean | null;
  milestone: Record<string, unknown> | null;
  reply: string | null;
  tryQuestion: string | null;
  student: string | null;
  photos: unknown;
  check: unknown;
  createdAt: number;
}

export interface SessionView {
  id: number;
  courseId: number;
  assignmentId: number | null;
  track: string;
  milestone: Milestone | null;
  claimPending: boolean;
  startedAt: number;
  endedAt: number | null;
  summary: unknown;
  items: BoardItem[];
}

/** A session as `latest_session` gives it without its board: `items` stays empty. */
export interface SessionHead extends SessionView {
  itemCount: number;
}

export interface SessionSummary {
  minutes: number;
  moves: number;
  checksRight: number;
  checks: number;
  cardsAdded: number;
  /** What the reflection says was done; absent (or null) when the session closed without one. */
  did?: string[] | null;
  nextTime?: string | null;
}

export interface Card {
  id: string;
  courseId: number;
  concept: string;
  front: string;
  back: string;
  dueAt: number;
  intervalDays: number;
  reps: number;
}

/** A photo as a session request carries it. */
export interface Photo {
  mediaType: string;
  data: string;
}

export interface Account {
  email: string;
  /** Given by a sign-in whose token lasts this run only (no keyring): show it once. */
  notice?: string;
  [field: string]: unknown;
}

/** The error value of commands that fail with a kind. */
export interface AiError {
  kind: string;
  message: string;
}
