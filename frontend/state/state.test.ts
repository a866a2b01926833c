import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell, type Reply } from "../api/fake_shell";
import type { Course, PathInfo, SessionView } from "../api";
import { course } from "../test/courses";
import { AppStore, dropHints, TOAST_MS } from "./app_store";
import { forgetCourse } from "./kept_stores";
import { sessionStates } from "./session_states";
import { defaultPrefs, getPrefs, loadPrefs, PREFS_KEY, setPrefs, codingWork } from "./prefs";
import { goBack, MAX_HISTORY, navigate, routeTitle, sameRoute, type Navigation, type Route } from "./routes";

const bio = course(1, "Biology");
const cs = course(2, "CS 161 Operating Systems");
const info = (path: string, isDir = false): PathInfo => ({ path, name: path.split("/").pop()!, isDir, size: 10 });

let shell: FakeShell;
let restore: () => void;
let stores: Array<() => void> = [];

function start(script: Record<string, Reply> = {}): AppStore {
  ({ shell, restore } = installFakeShell({
    account_status: { result: { email: "s@uni.edu" } },
    list_courses: { result: [bio, cs] },
    inspect_paths: { run: (args) => (args as { paths: string[] }).paths.map((p) => info(p, !p.includes("."))) },
    "shell.event.listen": { result: 1 },
    ...script,
  }));
  const store = new AppStore();
  stores.push(store.start());
  return store;
}
const state = (store: AppStore) => store.getSnapshot();

beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs });
});
afterEach(() => {
  for (const stop of stores) stop();
  stores = [];
  restore?.();
  vi.useRealTimers();
});

describe("preferences", () => {
  const storage = (text: string | null) => ({ getItem: () => text });
  it.each<[string, string | null, Partial<typeof defaultPrefs>]>([
    ["nothing stored", null, {}],
    ["text that is not JSON", "{oops", {}],
    ["a list", "[1,2]", {}],
    ["stored keys laid over the defaults", '{"doodles":"course","smudges":true}', { doodles: "course", smudges: true }],
    ["the old code none with no work", '{"code":"none","work":[]}', { code: null, work: ["writing", "problems"] }],
    ["the old code none keeps chosen work", '{"code":"none","work":["coding"]}', { code: null, work: ["coding"] }],
  ])("%s", (_, text, expected) => {
    expect(loadPrefs(storage(text))).toEqual({ ...defaultPrefs, ...expected });
  });

  it("keeps the twelve keys in their order", () => {
    expect(Object.keys(loadPrefs(storage('{"setupDone":true}')))).toEqual([
      "doodles",
      "smudges",
      "folders",
      "folderBase",
      "work",
      "code",
      "setupStep",
      "setupDone",
      "tipsSeen",
      "syllabusQuiet",
      "lastVersion",
      "pendingNotes",
    ]);
  });

  it("setPrefs merges, writes the whole object and survives a failing write", () => {
    setPrefs({ doodles: "off" });
    expect(JSON.parse(localStorage.getItem(PREFS_KEY)!)).toEqual({ ...defaultPrefs, doodles: "off" });
    const write = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    setPrefs({ smudges: true });
    write.mockRestore();
    expect(getPrefs()).toMatchObject({ doodles: "off", smudges: true });
  });

  it.each<[string[], boolean]>([
    [[], true],
    [["writing"], false],
    [["writing", "coding"], true],
  ])("codingWork with work %j is %s", (work, coding) => {
    expect(codingWork({ ...defaultPrefs, work: work as never })).toBe(coding);
  });
});

describe("routes and history", () => {
  const at = (route: Route | null, history: Route[] = []): Navigation => ({ route, history });
  const assignment = (tab: string): Route => ({ name: "assignment", courseId: 1, assignmentId: 4, tab });

  it.each<[Route | null, Route, boolean]>([
    [{ name: "home" }, { name: "home" }, true],
    [{ name: "home" }, { name: "home", courseId: 1 }, false],
    [assignment("plan"), assignment("files"), true],
    [
      { name: "assignment", courseId: 1, assignmentId: null },
      { name: "assignment", courseId: 1, assignmentId: 4 },
      false,
    ],
    [{ name: "session", courseId: 1, sessionId: 2 }, { name: "session", courseId: 1, sessionId: 3 }, false],
    [{ name: "settings", tab: "help" }, { name: "settings", tab: "account" }, true],
    [null, { name: "home" }, false],
  ])("sameRoute(%j, %j) is %s", (a, b, same) => {
    expect(sameRoute(a, b)).toBe(same);
  });

  it("the same place with another tab replaces the route without a history entry", () => {
    const next = navigate(at(assignment("plan"), [{ name: "library" }]), assignment("files"));
    expect(next).toEqual({ route: assignment("files"), history: [{ name: "library" }] });
  });

  it("keeps the last 50 places for back", () => {
    let nav = at({ name: "home" });
    for (let i = 1; i <= 60; i++) nav = navigate(nav, { name: "session", courseId: 1, sessionId: i });
    expect(nav.history).toHaveLength(MAX_HISTORY);
    expect(nav.history[0]).toEqual({ name: "session", courseId: 1, sessionId: 10 });
    nav = goBack(nav);
    expect(nav.route).toEqual({ name: "session", courseId: 1, sessionId: 59 });
  });

  it("back with no history goes to the fallback, or stays", () => {
    expect(goBack(at({ name: "cards" }))).toEqual(at({ name: "cards" }));
    expect(goBack(at({ name: "cards" }), { name: "home" })).toEqual(at({ name: "home" }, [{ name: "cards" }]));
  });

  it.each<[Route, string]>([
    [{ name: "home", courseId: 1 }, "Biology"],
    [{ name: "home", courseId: 99 }, "Assignments"],
    [{ name: "home" }, "Assignments"],
    [{ name: "board", courseId: 1 }, "Study"],
    [{ name: "course", courseId: 1 }, "Course"],
    [{ name: "assignment", courseId: 1, assignmentId: null }, "Course files"],
    [{ name: "assignment", courseId: 1, assignmentId: 2 }, "Assignment"],
    [{ name: "lesson", courseId: 1 }, "Lesson"],
    [{ name: "session", courseId: 1, sessionId: 1 }, "Session"],
    [{ name: "library" }, "Library"],
    [{ name: "cards" }, "Flashcards"],
    [{ name: "settings" }, "Settings"],
  ])("routeTitle of %j is %s", (route, title) => {
    expect(routeTitle(route, [bio, cs])).toBe(title);
  });
});

describe("start-up", () => {
  it("loads the account and courses, goes home, and marks first start done for a student with courses", async () => {
    const store = start();
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    await vi.waitFor(() => expect(state(store).account).toEqual({ email: "s@uni.edu" }));
    expect(state(store)).toMatchObject({ courses: [bio, cs], route: { name: "home" }, offline: false });
    expect(getPrefs()).toMatchObject({ setupDone: true, folders: "own" });
    expect(shell.listeners("read-progress")).toBe(1);
    expect(shell.listeners("shell:drag-drop")).toBe(1);
  });

  it("an account that cannot be read sets offline; no courses stay on first start", async () => {
    const store = start({
      account_status: { error: { kind: "network", message: "offline" } },
      list_courses: { result: [] },
    });
    await vi.waitFor(() => expect(state(store).offline).toBe(true));
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    expect(state(store)).toMatchObject({ account: undefined, route: null });
    expect(getPrefs().setupDone).toBe(false);
  });

  it("a course list that cannot be read is offered again, and loads when it can", async () => {
    const store = start({ list_courses: { error: "database is locked" } });
    await vi.waitFor(() => expect(state(store).loadError).toBe("database is locked"));
    expect(state(store).loaded).toBe(false);
    shell.script("list_courses", { result: [bio] });
    await store.firstLoad();
    expect(state(store)).toMatchObject({ loaded: true, loadError: null, courses: [bio] });
  });

  it("refresh marks first start done once the student passed its first step", async () => {
    const store = start({ list_courses: { result: [] } });
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    setPrefs({ setupStep: 2 });
    shell.script("list_courses", { result: [bio] });
    await expect(store.refresh()).resolves.toEqual([bio]);
    expect(getPrefs().setupDone).toBe(true);
  });

  it("ending the provider's subscriptions stops readings and drops reaching it", async () => {
    const store = start();
    await vi.waitFor(() => expect(shell.listeners("read-progress")).toBe(1));
    stores.pop()!();
    await vi.waitFor(() => expect(shell.listeners("read-progress")).toBe(0));
    expect(shell.listeners("shell:drag-enter")).toBe(0);
    expect(state(store).reading).toEqual({});
  });
});

describe("toasts", () => {
  it("shows at once, replaces the one on screen and hides 3.5 s after the last call", () => {
    vi.useFakeTimers();
    const store = start();
    store.toast("one");
    vi.advanceTimersByTime(3000);
    store.toast("two");
    expect(state(store).toastText).toBe("two");
    vi.advanceTimersByTime(TOAST_MS - 1);
    expect(state(store).toastText).toBe("two");
    vi.advanceTimersByTime(1);
    expect(state(store).toastText).toBeNull();
  });

  it("a sign-in with a notice shows it once; one without shows nothing", () => {
    const store = start();
    const notice = "No keyring was found, so Ardel will ask you to sign in again next time.";
    store.signedIn({ email: "s@uni.edu", notice });
    expect(state(store)).toMatchObject({ account: { email: "s@uni.edu" }, offline: false, toastText: notice });
    store.toast("other");
    store.signedIn({ email: "s@uni.edu" });
    expect(state(store).toastText).toBe("other");
  });

  it("carries its kind: done unless told, and the next toast brings its own", () => {
    const store = start();
    store.toast("Saved");
    expect(state(store)).toMatchObject({ toastText: "Saved", toastKind: "done" });
    store.toast("The course folder has moved.", "error");
    expect(state(store)).toMatchObject({ toastText: "The course folder has moved.", toastKind: "error" });
    store.toast("Drop one course folder at a time.", "note");
    expect(state(store).toastKind).toBe("note");
  });
});

describe("reading a course", () => {
  it("a reading with problems shows them alone: no success toast", async () => {
    const noSyllabus = 'No syllabus found. Add a file with "syllabus" in its name, then rescan.';
    const report = { units: 0, assessments: 0, assignmentsRead: 0, skipped: 0, problems: [noSyllabus], notes: [] };
    const store = start({ read_course: { result: report } });
    await store.readCourse(1);
    expect(state(store).reading[1]).toEqual({ progress: null, summary: report, error: null, busy: false });
    expect(state(store).toastText).toBeNull();
  });

  it("follows progress, keeps the report and toasts what was read", async () => {
    let finish!: (report: unknown) => void;
    const store = start({ read_course: { run: () => new Promise((resolve) => (finish = resolve)) } });
    const reading = store.readCourse(1);
    expect(state(store).reading[1]).toEqual({ progress: null, summary: null, error: null, busy: true });
    await vi.waitFor(() => expect(shell.listeners("read-progress")).toBe(1));
    const step = { courseId: 1, label: "Reading Lab 1", done: 1, total: 2 };
    shell.emit("read-progress", step);
    expect(state(store).reading[1]).toEqual({ progress: step, summary: null, error: null, busy: true });
    const report = { units: 1, assessments: 3, assignmentsRead: 1, skipped: 0, problems: [], notes: [] };
    finish(report);
    await reading;
    expect(state(store).reading[1]).toEqual({ progress: null, summary: report, error: null, busy: false });
    expect(state(store).toastText).toBe("Read 1 unit, 3 deadlines and 1 assignment");
    expect(shell.argsOf("read_course")).toEqual([{ courseId: 1, force: false }]);
    expect(state(store).modelVersion).toBe(1);
  });

  it("a failed reading keeps its error and still bumps the model version", async () => {
    const missing = {
      kind: "not_found",
      message: 'No syllabus found. Add a file with "syllabus" in its name, then rescan.',
    };
    const store = start({ read_course: { error: missing } });
    await store.readCourse(2, true);
    expect(state(store).reading[2]).toEqual({ progress: null, summary: null, error: missing.message, busy: false });
    expect(state(store).modelVersion).toBe(1);
    expect(shell.argsOf("read_course")).toEqual([{ courseId: 2, force: true }]);
  });

  it("progress of a reading started elsewhere makes a state of its own, done when done reaches total", async () => {
    const store = start();
    await vi.waitFor(() => expect(shell.listeners("read-progress")).toBe(1));
    shell.emit("read-progress", { courseId: 5, label: "Done", done: 3, total: 3 });
    expect(state(store).reading[5]).toEqual({
      progress: { courseId: 5, label: "Done", done: 3, total: 3 },
      summary: null,
      error: null,
      busy: false,
    });
  });
});

describe("importing a folder", () => {
  const imported = (truncated: boolean) => ({ result: { course: course(3, "Chem 201"), truncated } });

  it.each<[boolean, string]>([
    [false, "Added Chem 201 · 3 files"],
    [true, "Added Chem 201 — big folder, so I read the first 2,000 files"],
  ])("imports, refreshes, goes to the new course's Home and toasts (truncated %s)", async (truncated, toast) => {
    const store = start({ import_course: imported(truncated) });
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    shell.script("list_courses", { result: [bio, cs, course(3, "Chem 201")] });
    await store.importFolder("/h/Chem 201");
    expect(state(store)).toMatchObject({
      importing: false,
      importError: null,
      route: { name: "home", courseId: 3 },
      toastText: toast,
    });
    expect(state(store).courses).toHaveLength(3);
    expect(shell.argsOf("import_course")).toEqual([{ folder: "/h/Chem 201" }]);
  });

  it("names the folders the scan passed over", async () => {
    const store = start({
      import_course: {
        result: {
          course: course(3, "Chem 201"),
          truncated: true,
          leftOut: ["lab-data"],
          tooDeep: ["lab1/src/main/java/edu"],
          unreadableNames: [],
          scanNotice:
            "I left out files in lab-data. I don't read more than 4 folders down, so I skipped lab1/src/main/java/edu.",
        },
      },
    });
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    await store.importFolder("/h/Chem 201");
    expect(state(store).toastText).toBe(
      "Added Chem 201 — big folder, so I read the first 2,000 files. I left out files in lab-data. " +
        "I don't read more than 4 folders down, so I skipped lab1/src/main/java/edu.",
    );
  });

  it("a failed import keeps its text", async () => {
    const store = start({ import_course: { error: "That folder is already one of your courses." } });
    await store.importFolder("/h/Biology");
    expect(state(store)).toMatchObject({
      importing: false,
      importError: "That folder is already one of your courses.",
    });
  });

  it("a refresh that fails after the import keeps the import's success and reads the list again", async () => {
    const store = start({ import_course: imported(false) });
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    shell.script("list_courses", { error: "database is locked" });
    await store.importFolder("/h/Chem 201");
    expect(state(store)).toMatchObject({
      importError: null,
      route: { name: "home", courseId: 3 },
      toastText: "Added Chem 201 · 3 files",
    });
    expect(state(store).courses.map((c) => c.id)).toEqual([1, 2, 3]);
    await vi.waitFor(() => expect(shell.argsOf("list_courses")).toHaveLength(3));
  });

  it("pickFolder imports the chosen folder; a cancel does nothing", async () => {
    const store = start({ import_course: imported(false), "shell.dialog.open": { result: null } });
    await store.pickFolder();
    expect(shell.argsOf("shell.dialog.open")).toEqual([{ title: "Choose a course folder", directory: true }]);
    expect(shell.argsOf("import_course")).toEqual([]);
    shell.script("shell.dialog.open", { result: "/h/Chem 201" });
    await store.pickFolder();
    expect(shell.argsOf("import_course")).toEqual([{ folder: "/h/Chem 201" }]);
  });
});

describe("Add-an-assignment requests", () => {
  it("asks for files when none are given and keeps the ones that are not folders", async () => {
    const store = start({ "shell.dialog.open": { result: "/h/lab.pdf" } });
    await store.openIntake(1, 4);
    expect(shell.argsOf("shell.dialog.open")).toEqual([
      { title: "Choose assignment files", multiple: true, directory: false },
    ]);
    expect(state(store).intake).toEqual({ courseId: 1, files: [info("/h/lab.pdf")], preselect: 4 });
    store.closeIntake();
    expect(state(store).intake).toBeNull();
  });

  it.each<[string, unknown]>([
    ["a cancelled dialog", null],
    ["only folders", ["/h/Labs"]],
  ])("%s opens nothing", async (_, chosen) => {
    const store = start({ "shell.dialog.open": { result: chosen } });
    await store.startIntake([], null);
    expect(state(store).intake).toBeNull();
  });
});

describe("drag and drop", () => {
  async function ready(script: Record<string, Reply> = {}, courses: Course[] = [bio, cs]) {
    const store = start({
      list_courses: { result: courses },
      import_course: { result: { course: course(3, "Chem 201"), truncated: false } },
      ...script,
    });
    await vi.waitFor(() => expect(state(store).loaded).toBe(true));
    await vi.waitFor(() => expect(shell.listeners("shell:drag-drop")).toBe(1));
    return store;
  }
  const drop = async (store: AppStore, paths: string[]) => {
    shell.emit("shell:drag-drop", { paths, position: { x: 1, y: 1 } });
    await vi.waitFor(() => expect(state(store).dragOver).toBe(false));
    await new Promise((resolve) => setTimeout(resolve, 0));
  };

  it.each<[string, boolean, Course[], string]>([
    ["a session takes photos", true, [bio], dropHints.photo],
    ["with courses", false, [bio], dropHints.courses],
    ["before any course", false, [], dropHints.first],
  ])("enter shows the hint: %s", async (_, photos, courses, hint) => {
    const store = await ready({}, courses);
    if (photos) store.setPhotoDrop(() => {});
    shell.emit("shell:drag-enter", { paths: ["/a"], position: { x: 0, y: 0 } });
    expect(state(store)).toMatchObject({ dragOver: true, dragHint: hint });
    shell.emit("shell:drag-over", { position: { x: 2, y: 2 } });
    expect(state(store).dragOver).toBe(true);
    shell.emit("shell:drag-leave", null);
    expect(state(store)).toMatchObject({ dragOver: false, dragHint: null });
  });

  it("three pictures dropped while a session is open go to the session", async () => {
    const store = await ready();
    const handed: string[][] = [];
    store.setPhotoDrop((paths) => handed.push(paths));
    await drop(store, ["/h/a.JPG", "/h/b.png", "/h/c.webp"]);
    expect(handed).toEqual([["/h/a.JPG", "/h/b.png", "/h/c.webp"]]);
    expect(shell.argsOf("inspect_paths")).toEqual([]);
  });

  it("a picture and a text file open the Add-an-assignment dialog with both", async () => {
    const store = await ready();
    store.setPhotoDrop(() => {
      throw new Error("not for the session");
    });
    store.go({ name: "course", courseId: 2 });
    await drop(store, ["/h/a.png", "/h/notes.txt"]);
    expect(state(store).intake).toEqual({
      courseId: 2,
      files: [info("/h/a.png"), info("/h/notes.txt")],
      preselect: null,
    });
  });

  it("files dropped on an assignment preselect it", async () => {
    const store = await ready();
    store.go({ name: "assignment", courseId: 1, assignmentId: 7 });
    await drop(store, ["/h/lab.pdf", "/h/Data"]);
    expect(state(store).intake).toEqual({ courseId: 1, files: [info("/h/lab.pdf")], preselect: 7 });
  });

  it.each<[string, Course[], Route | null, number | null]>([
    ["the route's course", [bio, cs], { name: "board", courseId: 2 }, 2],
    ["the only course", [bio], { name: "library" }, 1],
    ["none of several", [bio, cs], { name: "home" }, null],
  ])("files go to %s", async (_, courses, route, courseId) => {
    const store = await ready({}, courses);
    if (route) store.go(route);
    await drop(store, ["/h/lab.pdf"]);
    expect(state(store).intake?.courseId).toBe(courseId);
  });

  it("one folder is imported; two ask for one at a time; nothing readable does nothing", async () => {
    const store = await ready({
      inspect_paths: {
        run: (args) => (args as { paths: string[] }).paths.filter((p) => !p.includes("gone")).map((p) => info(p, true)),
      },
    });
    await drop(store, ["/h/Chem 201"]);
    await vi.waitFor(() => expect(state(store).route).toEqual({ name: "home", courseId: 3 }));
    expect(shell.argsOf("import_course")).toEqual([{ folder: "/h/Chem 201" }]);
    await drop(store, ["/h/A", "/h/B"]);
    expect(state(store).toastText).toBe("Drop one course folder at a time.");
    store.toast("");
    await drop(store, ["/h/gone"]);
    expect(state(store)).toMatchObject({ intake: null, toastText: "" });
  });
});

describe("setup requests", () => {
  it("openSetup sets the request; closeSetup clears it and bumps the model", () => {
    const store = start();
    store.openSetup(1, 4);
    expect(state(store).setupFor).toEqual({ courseId: 1, assignmentId: 4, change: false });
    store.closeSetup();
    expect(state(store)).toMatchObject({ setupFor: null, modelVersion: 1 });
  });
});

describe("the session states of a run", () => {
  const view = (id: number, courseId: number): SessionView => ({
    id,
    courseId,
    assignmentId: null,
    track: "practice",
    milestone: null,
    claimPending: false,
    startedAt: 0,
    endedAt: null,
    summary: null,
    items: [],
  });

  it("go with a removed course (ids are given again), and all of them at sign-out", () => {
    const store = start();
    const states = sessionStates();
    states.putView(5, view(5, 1));
    states.update(5, () => ({ draft: { text: "about osmosis", photos: [] }, openingAsked: true }));
    states.putView(6, view(6, 2));
    forgetCourse({ courseId: 1, assignmentIds: [] });
    expect(states.get(5)).toMatchObject({ view: undefined, draft: { text: "" }, openingAsked: false });
    expect(states.get(6).view).toEqual(view(6, 2));
    store.signedOut();
    expect(states.get(6).view).toBeUndefined();
  });
});
