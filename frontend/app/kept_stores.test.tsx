// Everything the window keeps about a course, an assignment or a session goes with the course:
// the program gives a removed row's id to the next new one. The table (each store written for
// course 1, its assignment 2 and its session 3, then the course removed) and the student's
// window (Biology's pads never show in the Chemistry that gets its ids); the source is looked
// over in kept_sources.test.ts.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Course, SessionView } from "../api";
import { installFakeShell, type FakeShell } from "../api/fake_shell";
import {
  AppProvider,
  AppStore,
  defaultPrefs,
  forgetAtSignOut,
  forgettingStores,
  getPrefs,
  isKeptKey,
  keepCourses,
  KEPT_COURSES_KEY,
  keptStores,
  padScope,
  sessionStates,
  setPrefs,
  type KeptStoreName,
} from "../state";
import { draftOf, keepDraft } from "../screens/Setup/setup_drafts";
import { planChangesOf } from "../screens/Assignment/plan_changes";
import { readPads, writePads } from "../screens/shared/MathsTools/pad_store";
import { said, sessionView } from "../screens/Session/session_fixtures";
import { courseModel, modelAssignment } from "../test/course_models";
import { course } from "../test/courses";
import { planned } from "../test/assignments";
import { renderWithApp } from "../test/render_app";
import { useCourseDoodles } from "./frame/doodle_choice";
import { AppRoot } from "./AppRoot";
import { preloadScreens } from "./screens";

const rowsOf = (names: readonly string[]) =>
  names.filter((name) => keptStores[name as KeptStoreName].belongsTo.some((owner) => owner !== "student"));

describe("the table", () => {
  let shell: FakeShell;
  let restore: () => void;
  let store: AppStore;
  let stop: () => void;
  const biology = course(1, "Biology 101");
  const physics = course(5, "Physics");
  const view = (courseId: number, id: number): SessionView =>
    sessionView({ id, courseId, items: [said(`s${id}-0`, "Hi.")] });

  function Doodles({ courseId }: { courseId: number }) {
    return <p>{useCourseDoodles(courseId, true).join(" ")}</p>;
  }
  const plan = planned([]);
  let sentAfterStop = 0;
  const doodleAsks = (courseId: number) =>
    shell.argsOf("course_doodles").filter((args) => (args as { courseId: number }).courseId === courseId);

  /** Each store of a course, an assignment or a session: written for course 1 (assignment 2,
   * session 3) and for course 5 (assignment 9, session 8), and whether it holds course 1's. */
  const rows: Record<string, { write: () => void; holds: () => boolean; holdsOther: () => boolean }> = {
    pads: {
      write: () => {
        for (const scope of [padScope(1, null), padScope(1, 2), padScope(5, null), padScope(5, 9)])
          writePads(scope, new Map([["Working", [`x = ${scope}`]]]));
      },
      holds: () => readPads(padScope(1, null)).size + readPads(padScope(1, 2)).size > 0,
      holdsOther: () => readPads(padScope(5, null)).size + readPads(padScope(5, 9)).size === 2,
    },
    keptCourses: {
      write: () => keepCourses([biology, physics]),
      holds: () => (JSON.parse(localStorage.getItem(KEPT_COURSES_KEY) ?? "[]") as Course[]).some((c) => c.id === 1),
      holdsOther: () =>
        (JSON.parse(localStorage.getItem(KEPT_COURSES_KEY) ?? "[]") as Course[]).some((c) => c.id === 5),
    },
    quietSyllabusBars: {
      write: () => setPrefs({ syllabusQuiet: [1, 5] }),
      holds: () => getPrefs().syllabusQuiet.includes(1),
      holdsOther: () => getPrefs().syllabusQuiet.includes(5),
    },
    readings: {
      write: () => {
        shell.emit("read-progress", { courseId: 1, done: 1, total: 2, step: "Reading Hw 1" });
        shell.emit("read-progress", { courseId: 5, done: 1, total: 2, step: "Reading Lab" });
      },
      holds: () => store.getSnapshot().reading[1] !== undefined,
      holdsOther: () => store.getSnapshot().reading[5] !== undefined,
    },
    history: {
      write: () => {
        store.go({ name: "session", courseId: 1, sessionId: 3 });
        store.go({ name: "assignment", courseId: 1, assignmentId: 2 });
        store.go({ name: "board", courseId: 5 });
        store.go({ name: "library" });
      },
      holds: () => store.getSnapshot().history.some((route) => "courseId" in route && route.courseId === 1),
      holdsOther: () => store.getSnapshot().history.some((route) => "courseId" in route && route.courseId === 5),
    },
    doodleChoices: {
      write: () => {
        render(
          <AppProvider store={store}>
            <Doodles courseId={1} />
            <Doodles courseId={5} />
          </AppProvider>,
        );
      },
      // Asked again, course 1's doodles come from the program anew.
      holds: () => doodleAsks(1).length === 1,
      holdsOther: () => doodleAsks(5).length === 1,
    },
    planChanges: {
      write: () => {
        const changes = planChangesOf(1, 2, async () => plan);
        void changes.apply({ run: () => new Promise(() => {}) }, { bumpModel: () => {}, failed: () => {} });
        void changes.apply({ run: async () => void sentAfterStop++ }, { bumpModel: () => {}, failed: () => {} });
        void planChangesOf(5, 9, async () => plan).load();
      },
      holds: () => planChangesOf(1, 2, async () => plan).get().running !== null,
      holdsOther: () => planChangesOf(5, 9, async () => plan).get().plan !== undefined,
    },
    setupDrafts: {
      write: () => {
        keepDraft(1, 2, "q1", { selected: null, text: "alone" });
        keepDraft(5, 9, "q1", { selected: null, text: "in pairs" });
      },
      holds: () => draftOf(2, "q1") !== null,
      holdsOther: () => draftOf(9, "q1") !== null,
    },
    sessionStates: {
      write: () => {
        const states = sessionStates();
        states.putView(3, view(1, 3));
        states.update(3, () => ({ draft: { text: "about osmosis", photos: [] } }));
        states.update(4, () => ({ courseId: 1 }));
        states.putView(8, view(5, 8));
      },
      holds: () => sessionStates().get(3).view !== undefined || sessionStates().get(3).draft.text !== "",
      holdsOther: () => sessionStates().get(8).view !== undefined,
    },
  };

  beforeEach(async () => {
    // What a test before kept for the run goes as at a sign-out; the stored part with the storage.
    forgetAtSignOut();
    localStorage.clear();
    setPrefs({ ...defaultPrefs });
    sentAfterStop = 0;
    ({ shell, restore } = installFakeShell({
      account_status: { result: { email: "s@uni.edu" } },
      list_courses: { result: [biology, physics] },
      list_assignments: {
        run: (args) => ((args as { courseId: number }).courseId === 1 ? [{ id: 2, courseId: 1, name: "Hw 1" }] : []),
      },
      remove_course: { result: null },
      course_doodles: { result: ["pencil"] },
      "shell.event.listen": { result: 1 },
    }));
    store = new AppStore();
    stop = store.start();
    await store.refresh();
    for (const row of Object.values(rows)) act(() => row.write());
    await waitFor(() => expect(screen.getAllByText("pencil")).toHaveLength(2));
  });
  afterEach(() => {
    stop();
    restore();
  });

  it("has a row here for every store of a course, an assignment or a session, and each can forget", () => {
    const names = Object.keys(keptStores) as KeptStoreName[];
    expect(Object.keys(rows).sort()).toEqual(rowsOf(names).sort());
    const forgetting = new Set(forgettingStores());
    const silent = rowsOf(names).filter(
      (name) => !forgetting.has(name as KeptStoreName) && !("keysOf" in keptStores[name as KeptStoreName]),
    );
    expect(silent).toEqual([]);
  });

  it("removing course 1 takes what every store kept of it, its assignment and its session, and only that", async () => {
    for (const [name, row] of Object.entries(rows)) expect(row.holds(), `${name} before`).toBe(true);
    await act(() => store.removeCourse(1));
    render(
      <AppProvider store={store}>
        <Doodles courseId={1} />
      </AppProvider>,
    );
    await waitFor(() => expect(doodleAsks(1)).toHaveLength(2));
    for (const [name, row] of Object.entries(rows)) {
      if (name !== "doodleChoices") expect(row.holds(), `${name} after`).toBe(false);
      expect(row.holdsOther(), `${name} of the other course`).toBe(true);
    }
    expect(sessionStates().get(4).courseId).toBeNull();
    expect(sentAfterStop).toBe(0);
    expect(Object.keys(localStorage).filter((key) => !isKeptKey(key))).toEqual([]);
    expect(Object.keys(localStorage).filter((key) => /\.(c1|a2)$/.test(key))).toEqual([]);
    expect(shell.argsOf("remove_course")).toEqual([{ courseId: 1 }]);
  });

  it("a course whose assignments cannot be listed is not removed, and keeps what it had", async () => {
    shell.script("list_assignments", { error: "database is locked" });
    await expect(store.removeCourse(1)).rejects.toBe("database is locked");
    expect(shell.argsOf("remove_course")).toEqual([]);
    expect(rows.pads.holds()).toBe(true);
  });

  it("signing out forgets what lasts for the run and the kept course list; what is stored about the courses stays", async () => {
    act(() => store.signedOut());
    for (const [name, row] of Object.entries(rows)) {
      const store_ = keptStores[name as KeptStoreName];
      if (name === "doodleChoices") continue;
      expect(row.holds() || row.holdsOther(), name).toBe(store_.atSignOut === "keep");
    }
    expect(sentAfterStop).toBe(0);
  });
});

describe("Biology 101 removed, then Chemistry 102 added with its ids", () => {
  const biology = course(1, "Biology 101");
  const chemistry = course(1, "Chemistry 102");
  let courses: Course[];
  let store: AppStore;
  let restore: () => void;

  beforeEach(async () => {
    localStorage.clear();
    setPrefs({ ...defaultPrefs, tipsSeen: ["session.ask", "session.tools"] });
    courses = [biology];
    await preloadScreens();
    ({ store, restore } = renderWithApp(<AppRoot />, {
      account_status: { result: { email: "s@uni.edu" } },
      list_courses: { run: () => structuredClone(courses) },
      list_assignments: {
        run: () => [{ id: 2, courseId: 1, name: "Hw 1", folder: "Hw 1", dueAt: null, fileCount: 1, modified: 0 }],
      },
      remove_course: {
        run: () => {
          courses = [];
          return null;
        },
      },
      import_course: {
        run: () => {
          courses = [chemistry];
          return { course: chemistry, truncated: false, leftOut: [], tooDeep: [], unreadableNames: [] };
        },
      },
      course_model: { result: courseModel({ readAt: 1, assignments: [modelAssignment(2, "Hw 1", { read: true })] }) },
      // Session 1 is the course's own, session 2 its assignment's: in Biology, and again in Chemistry.
      session_view: {
        run: (args) => {
          const { sessionId } = args as { sessionId: number };
          return sessionView({
            id: sessionId,
            courseId: 1,
            assignmentId: sessionId === 2 ? 2 : null,
            track: sessionId === 2 ? "assignment" : "course",
            items: [said(`s${sessionId}-0`, "Let's start.")],
          });
        },
      },
      assignment_setup: {
        result: { assignmentId: 2, status: "done", questions: [], answers: {}, scope: null, milestones: [] },
      },
      work_notes: { result: [] },
      work_files: { result: [] },
      code_folder: { result: null },
      list_files: { result: [] },
      due_count: { result: 0 },
      course_doodles: { result: [] },
      "shell.app.version": { result: "0.2.1" },
    }));
    await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "home" }));
  });
  afterEach(() => restore?.());

  async function padLine(sessionId: number) {
    act(() => store.go({ name: "session", courseId: 1, sessionId }));
    await screen.findByText("Let's start.");
    await userEvent.click(await screen.findByRole("button", { name: "Math" }));
    return screen.findByRole("textbox", { name: "Line 1" });
  }

  it("shows none of Biology's pad lines, the course session's nor Hw 1's", async () => {
    await userEvent.type(await padLine(1), "x = 4");
    await userEvent.type(await padLine(2), "y = 2");
    expect(await padLine(1)).toHaveValue("x = 4");

    act(() => store.go({ name: "library" }));
    await userEvent.click(await screen.findByRole("button", { name: "Remove Biology 101" }));
    await userEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Remove course" }));
    await screen.findByText("Removed Biology 101. Its folder is untouched.");
    await act(() => store.importFolder(chemistry.folder));

    expect(await padLine(1)).toHaveValue("");
    expect(await padLine(2)).toHaveValue("");
  });
});
