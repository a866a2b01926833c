import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "./fake_shell";
import {
  accountApi,
  baseName,
  courseModelApi,
  coursesApi,
  doodleApi,
  doodleCatalogue,
  doodlesForText,
  errorText,
  firstTodo,
  itemKeyOf,
  openQuestions,
  sessionApi,
  setupApi,
  workApi,
} from ".";
import type { Milestone, SetupState } from ".";

let shell: FakeShell;
let restore: () => void;
beforeEach(() => {
  ({ shell, restore } = installFakeShell());
});
afterEach(() => restore());

const photo = { mediaType: "image/jpeg", data: "QUJD", url: "data:image/jpeg;base64,QUJD" };

// Each wrapper, the command it must send and exactly the argument object.
const removed: Milestone = {
  id: 2,
  position: 1,
  title: "Draft",
  detail: "",
  doneWhen: "It reads well",
  kind: "write",
  concepts: [],
  status: "done",
  doneAt: 1700000000,
};
const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown>]> = [
  ["listCourses", () => coursesApi.listCourses(), "list_courses", {}],
  ["importCourse", () => coursesApi.importCourse("/h/Bio"), "import_course", { folder: "/h/Bio" }],
  ["rescanCourse", () => coursesApi.rescanCourse(3), "rescan_course", { courseId: 3 }],
  ["removeCourse", () => coursesApi.removeCourse(3), "remove_course", { courseId: 3 }],
  ["listAssignments", () => coursesApi.listAssignments(3), "list_assignments", { courseId: 3 }],
  ["listFiles with a course alone", () => coursesApi.listFiles(3), "list_files", { courseId: 3, assignmentId: null }],
  ["listFiles of an assignment", () => coursesApi.listFiles(3, 9), "list_files", { courseId: 3, assignmentId: 9 }],
  ["filePath", () => coursesApi.filePath(7), "file_path", { fileId: 7 }],
  ["readTextFile", () => coursesApi.readTextFile(7), "read_text_file", { fileId: 7 }],
  ["readFileBytes", () => coursesApi.readFileBytes(7), "read_file_bytes", { fileId: 7 }],
  ["inspectPaths", () => coursesApi.inspectPaths(["/a"]), "inspect_paths", { paths: ["/a"] }],
  [
    "addAssignmentFiles to an assignment",
    () => coursesApi.addAssignmentFiles(3, ["/a"], { assignmentId: 4 }),
    "add_assignment_files",
    { courseId: 3, paths: ["/a"], newFolder: null, assignmentId: 4, brief: null },
  ],
  [
    "addAssignmentFiles to a new folder",
    () => coursesApi.addAssignmentFiles(3, ["/a"], { newFolder: "Lab 2" }),
    "add_assignment_files",
    { courseId: 3, paths: ["/a"], newFolder: "Lab 2", assignmentId: null, brief: false },
  ],
  [
    "addAssignmentFiles as a brief",
    () => coursesApi.addAssignmentFiles(3, ["/a"], { newFolder: "Lab 2", brief: true }),
    "add_assignment_files",
    { courseId: 3, paths: ["/a"], newFolder: "Lab 2", assignmentId: null, brief: true },
  ],
  ["addCourseFiles", () => coursesApi.addCourseFiles(3, ["/a"]), "add_course_files", { courseId: 3, paths: ["/a"] }],
  [
    "newClass with a null base",
    () => coursesApi.newClass("Bio", { base: null }),
    "new_class",
    { name: "Bio", folder: null, base: null },
  ],
  [
    "newClass in a folder",
    () => coursesApi.newClass("Bio", { folder: "/h/Bio" }),
    "new_class",
    { name: "Bio", folder: "/h/Bio", base: null },
  ],
  [
    "newClass under a base",
    () => coursesApi.newClass("Bio", { base: "/h/C" }),
    "new_class",
    { name: "Bio", folder: null, base: "/h/C" },
  ],
  ["classBase", () => coursesApi.classBase(null), "class_base", { base: null }],
  ["peekFiles", () => coursesApi.peekFiles(["/a"]), "peek_files", { paths: ["/a"] }],
  ["model", () => courseModelApi.model(3), "course_model", { courseId: 3 }],
  ["read", () => courseModelApi.read(3), "read_course", { courseId: 3, force: false }],
  ["read forced", () => courseModelApi.read(3, true), "read_course", { courseId: 3, force: true }],
  [
    "editUnit",
    () => courseModelApi.editUnit({ id: 1, title: "U", starts: null, ends: null, concepts: [] }),
    "edit_unit",
    { edit: { id: 1, title: "U", starts: null, ends: null, concepts: [] } },
  ],
  [
    "editAssessment",
    () =>
      courseModelApi.editAssessment({
        id: null,
        courseId: 3,
        title: "Quiz",
        kind: "quiz",
        weight: null,
        due: null,
        assignmentId: null,
      }),
    "edit_assessment",
    { edit: { id: null, courseId: 3, title: "Quiz", kind: "quiz", weight: null, due: null, assignmentId: null } },
  ],
  ["deleteAssessment", () => courseModelApi.deleteAssessment(5), "delete_assessment", { id: 5 }],
  [
    "generateLesson",
    () => courseModelApi.generateLesson(3, "cells", null),
    "generate_lesson",
    { courseId: 3, topic: "cells", assignmentId: null },
  ],
  ["lessons", () => courseModelApi.lessons(3), "list_lessons", { courseId: 3 }],
  ["lesson", () => courseModelApi.lesson("l1"), "get_lesson", { id: "l1" }],
  ["codeFolder", () => workApi.codeFolder(4), "code_folder", { assignmentId: 4 }],
  ["openEditor", () => workApi.openEditor(4), "open_code_editor", { assignmentId: 4 }],
  ["openDraft", () => workApi.openDraft(4), "open_draft", { assignmentId: 4 }],
  ["link", () => workApi.link(4, "/w"), "link_code_folder", { assignmentId: 4, path: "/w" }],
  ["make with the default name", () => workApi.make(4), "make_code_folder", { assignmentId: 4, name: null }],
  ["make named", () => workApi.make(4, "My work"), "make_code_folder", { assignmentId: 4, name: "My work" }],
  ["unlink", () => workApi.unlink(4), "unlink_code_folder", { assignmentId: 4 }],
  ["files", () => workApi.files(4), "work_files", { assignmentId: 4 }],
  ["fileText", () => workApi.fileText(4, "w/a.md"), "work_file_text", { assignmentId: 4, relPath: "w/a.md" }],
  ["notes", () => workApi.notes(4), "work_notes", { assignmentId: 4 }],
  ["personalNotes", () => workApi.personalNotes(4), "personal_notes", { assignmentId: 4 }],
  [
    "savePersonalNotes",
    () => workApi.savePersonalNotes(4, "hi"),
    "save_personal_notes",
    { assignmentId: 4, text: "hi" },
  ],
  ["review work", () => workApi.review(4), "review_work", { assignmentId: 4 }],
  ["resolve", () => workApi.resolve(8), "resolve_note", { id: 8 }],
  ["setup view", () => setupApi.view(4), "assignment_setup", { assignmentId: 4 }],
  ["setup progress", () => setupApi.progress(3), "assignment_progress", { courseId: 3 }],
  ["setup start", () => setupApi.start(4), "start_assignment_setup", { assignmentId: 4, fresh: false }],
  ["setup start afresh", () => setupApi.start(4, true), "start_assignment_setup", { assignmentId: 4, fresh: true }],
  [
    "answer",
    () => setupApi.answer(4, "own_words", "x"),
    "answer_setup",
    { assignmentId: 4, questionId: "own_words", answer: "x" },
  ],
  ["plan", () => setupApi.plan(4), "plan_assignment", { assignmentId: 4 }],
  [
    "edit milestone",
    () => setupApi.edit({ id: 2, status: "done" }),
    "edit_milestone",
    { edit: { id: 2, status: "done" } },
  ],
  [
    "add milestone",
    () => setupApi.add(4, "Draft"),
    "add_milestone",
    { assignmentId: 4, milestone: { title: "Draft", doneWhen: "" } },
  ],
  [
    "add milestone with its check",
    () => setupApi.add(4, "Draft", "It runs"),
    "add_milestone",
    { assignmentId: 4, milestone: { title: "Draft", doneWhen: "It runs" } },
  ],
  ["remove milestone", () => setupApi.remove(2), "delete_milestone", { id: 2 }],
  [
    "restore milestone",
    () => setupApi.restore(4, removed),
    "restore_milestone",
    { assignmentId: 4, milestone: removed },
  ],
  ["reorder", () => setupApi.reorder(4, [2, 1]), "reorder_milestones", { assignmentId: 4, ids: [2, 1] }],
  ["restart all", () => setupApi.restart(4), "restart_assignment", { assignmentId: 4, milestoneId: null }],
  ["restart from one", () => setupApi.restart(4, 2), "restart_assignment", { assignmentId: 4, milestoneId: 2 }],
  [
    "session start",
    () => sessionApi.start(3, null),
    "start_session",
    { courseId: 3, assignmentId: null, track: "course" },
  ],
  [
    "session start on a track",
    () => sessionApi.start(3, 4, "assignment"),
    "start_session",
    { courseId: 3, assignmentId: 4, track: "assignment" },
  ],
  ["session view", () => sessionApi.view(6), "session_view", { sessionId: 6 }],
  ["latest", () => sessionApi.latest(3), "latest_session", { courseId: 3, items: false }],
  [
    "step with a session alone",
    () => sessionApi.step(6),
    "session_step",
    { sessionId: 6, request: null, claim: false, review: false, typed: false, photos: [] },
  ],
  [
    "step with a photo",
    () => sessionApi.step(6, "look", false, true, true, [photo]),
    "session_step",
    {
      sessionId: 6,
      request: "look",
      claim: false,
      review: true,
      typed: true,
      photos: [{ mediaType: "image/jpeg", data: "QUJD" }],
    },
  ],
  [
    "event of a block",
    () => sessionApi.event(6, { blockId: "m-3-q1", kind: "answer", answer: "4" }),
    "session_event",
    { sessionId: 6, itemKey: "m-3", event: { blockId: "m-3-q1", kind: "answer", answer: "4" } },
  ],
  [
    "event of a block id without a dash",
    () => sessionApi.event(6, { blockId: "q1" }),
    "session_event",
    { sessionId: 6, itemKey: null, event: { blockId: "q1" } },
  ],
  ["end", () => sessionApi.end(6), "end_session", { sessionId: 6 }],
  ["dueCards of all courses", () => sessionApi.dueCards(), "due_cards", { courseId: null }],
  ["dueCount of a course", () => sessionApi.dueCount(3), "due_count", { courseId: 3 }],
  ["review a card", () => sessionApi.review("c1", "good"), "review_card", { cardId: "c1", rating: "good" }],
  ["account start", () => accountApi.start("a@b.c"), "account_start", { email: "a@b.c" }],
  ["account verify", () => accountApi.verify("a@b.c", "123456"), "account_verify", { email: "a@b.c", code: "123456" }],
  ["account", () => accountApi.account(), "account_status", {}],
  ["signOut", () => accountApi.signOut(), "account_sign_out", {}],
  [
    "feedback",
    () => accountApi.feedback("feedback", "nice", { version: "1" }),
    "send_feedback",
    { kind: "feedback", text: "nice", meta: { version: "1" } },
  ],
  ["saved doodles", () => doodleApi.saved(3), "course_doodles", { courseId: 3 }],
];

describe("command wrappers", () => {
  it.each(cases)("%s sends %s with exactly its arguments", async (_, call, command, args) => {
    shell.script(command, { result: null });
    await call();
    expect(shell.calls).toEqual([{ command, args }]);
  });

  it("pick sends the whole doodle library as {id, tags} in library order", async () => {
    shell.script("pick_course_doodles", { result: ["atom"] });
    await expect(doodleApi.pick(3)).resolves.toEqual(["atom"]);
    const [args] = shell.argsOf("pick_course_doodles") as Array<{
      courseId: number;
      library: Array<{ id: string; tags: string[] }>;
    }>;
    expect(args.courseId).toBe(3);
    expect(args.library).toHaveLength(41);
    expect(args.library[0]).toEqual({ id: "pencil", tags: ["study", "writing", "essay"] });
    expect(args.library[40]).toEqual({ id: "note", tags: ["music", "audio"] });
  });

  it("previewUrl asks for the file's path and gives its asset address", async () => {
    shell.script("file_path", { result: "/h/Bio 1/a.pdf" });
    await expect(coursesApi.previewUrl(7)).resolves.toBe("asset://localhost/%2Fh%2FBio%201%2Fa.pdf");
    expect(shell.calls).toEqual([{ command: "file_path", args: { fileId: 7 } }]);
  });

  it("pdfUrl asks pdf_path and gives its asset address", async () => {
    shell.script("pdf_path", { result: "/h/Bio 1/a.pdf" });
    await expect(coursesApi.pdfUrl(7)).resolves.toBe("asset://localhost/%2Fh%2FBio%201%2Fa.pdf");
    expect(shell.calls).toEqual([{ command: "pdf_path", args: { fileId: 7 } }]);
  });

  it("passes results through and failures unchanged", async () => {
    const failure = { kind: "auth", message: "You're signed out. Sign in again to keep going." };
    shell.script("course_model", { error: failure });
    shell.script("list_courses", { result: [{ id: 1 }] });
    await expect(coursesApi.listCourses()).resolves.toEqual([{ id: 1 }]);
    await expect(courseModelApi.model(1)).rejects.toBe(failure);
  });

  it("onProgress hands every read-progress payload to the handler until it ends", async () => {
    const got: unknown[] = [];
    const stop = await courseModelApi.onProgress((progress) => got.push(progress));
    shell.emit("read-progress", { courseId: 1, label: "Reading the syllabus", done: 0, total: 2 });
    stop();
    shell.emit("read-progress", { courseId: 1, label: "Done", done: 2, total: 2 });
    expect(got).toEqual([{ courseId: 1, label: "Reading the syllabus", done: 0, total: 2 }]);
    expect(courseModelApi.assessmentKinds).toEqual([
      "assignment",
      "quiz",
      "exam",
      "project",
      "lab",
      "reading",
      "other",
    ]);
  });
});

describe("helpers", () => {
  it.each([
    ["/h/Bio/a.pdf", "a.pdf"],
    ["C:\\Users\\s\\b.docx", "b.docx"],
    ["/h/Bio/", ""],
    ["plain", "plain"],
  ])("baseName of %s is %j", (path, name) => {
    expect(baseName(path)).toBe(name);
  });

  it.each([
    ["m-3-q1", "m-3"],
    ["intro-q1", "intro"],
    ["q1", null],
  ])("itemKeyOf %s is %j", (id, key) => {
    expect(itemKeyOf(id)).toBe(key);
  });

  const milestone = (id: number, status: Milestone["status"]): Milestone => ({
    id,
    position: id,
    title: `m${id}`,
    detail: "",
    doneWhen: "",
    kind: "",
    concepts: [],
    status,
    doneAt: null,
  });
  it("firstTodo is the first milestone still to do, or null", () => {
    expect(
      firstTodo([milestone(1, "done"), milestone(2, "skipped"), milestone(3, "todo"), milestone(4, "todo")])?.id,
    ).toBe(3);
    expect(firstTodo([milestone(1, "done")])).toBeNull();
  });

  it("openQuestions keeps the questions without an answer key, a skipped one counting as answered", () => {
    const state = {
      assignmentId: 4,
      status: "answering",
      scope: null,
      milestones: [],
      questions: ["a", "b", "c"].map((id) => ({ id, text: id, kind: "text", required: false })),
      answers: { b: null, c: "yes" },
    } as SetupState;
    expect(openQuestions(state).map((q) => q.id)).toEqual(["a"]);
  });

  it.each<[unknown, string]>([
    [
      { kind: "auth", message: "You're signed out. Sign in again to keep going." },
      "You're signed out. Sign in again to keep going.",
    ],
    [new Error("broken"), "broken"],
    [{ message: 42 }, "42"],
    ["No files to add.", "No files to add."],
    [undefined, "Something went wrong. Try again."],
    [null, "Something went wrong. Try again."],
    [{ kind: "server" }, "Something went wrong. Try again."],
    [7, "Something went wrong. Try again."],
  ])("errorText of %j is %j", (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });

  it.each([
    ["", ["pencil", "bulb", "star", "coffee", "squiggle", "book"]],
    ["Pottery for beginners", ["pencil", "bulb", "star", "coffee", "squiggle", "book"]],
    ["distributed systems", ["nodes", "server", "clock", "sync", "pencil", "bulb"]],
    ["Data Structures: linked lists", ["list", "tree", "array", "chart", "pencil", "bulb"]],
  ])("doodlesForText(%j)", (text, ids) => {
    expect(doodlesForText(text)).toEqual(ids);
  });

  it("the catalogue holds 41 doodles with unique ids", () => {
    expect(new Set(doodleCatalogue.map((d) => d.id)).size).toBe(41);
  });
});
