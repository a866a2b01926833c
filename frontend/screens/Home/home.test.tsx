import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Course, CourseModel, CourseModelAssignment, Milestone, SetupProgress, SetupState } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { defaultPrefs, getPrefs, setPrefs } from "../../state";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course } from "../../test/courses";
import { showScreen, type RenderedApp } from "../../test/render_app";
import { homeOrder, pageCount, type HomeEntry } from "./home_order";
import { HomeScreen } from "./HomeScreen";

const arg = (args: unknown, key: string) => (args as Record<string, unknown>)[key];
const bio = course(1, "Biology");
const cs = { ...course(2, "CS 161", null), assignmentCount: 2 };

const assignment = (id: number, name: string, due: string | null = null, summary: string | null = null) =>
  modelAssignment(id, name, { due, summary });
const model = (assignments: CourseModelAssignment[]) => courseModel({ assignments });
const progress = (assignmentId: number, status: SetupProgress["status"], done = 0): SetupProgress => ({
  assignmentId,
  status,
  done,
  total: 3,
  current: null,
});
const milestone = (id: number, title: string, status: Milestone["status"]): Milestone => ({
  id,
  position: id,
  title,
  detail: "",
  doneWhen: "",
  kind: "",
  concepts: [],
  status,
  doneAt: null,
});
const setupOf = (status: SetupState["status"], milestones: Milestone[] = []): SetupState => ({
  assignmentId: 0,
  status,
  questions: [],
  answers: {},
  scope: null,
  milestones,
});

describe("homeOrder and the page count", () => {
  const entry = (name: string, due: string | null, status?: SetupProgress["status"]): HomeEntry => ({
    course: bio,
    a: assignment(name.length, name, due),
    ...(status ? { p: progress(name.length, status) } : {}),
  });
  it("puts unfinished first, then by due text (undated last), then by name", () => {
    const order = homeOrder([
      entry("Done early", "2020-01-01", "done"),
      entry("Undated", null),
      entry("Beta", "2030-02-01", "planned"),
      entry("Alpha", "2030-02-01"),
      entry("Soon", "2030-01-05T09:00", "answering"),
    ]);
    expect(order.map((e) => e.a.name)).toEqual(["Soon", "Alpha", "Beta", "Undated", "Done early"]);
  });
  it.each([
    [0, "1 of 5"],
    [2, "3 of 5"],
    [3, "4 of 5 · finished"],
    [4, "5 of 5 · finished"],
  ])("with three unfinished and two finished, page %i reads %s", (index, text) => {
    const entries = [
      entry("a", null),
      entry("b", null, "new"),
      entry("c", null, "planned"),
      entry("d", null, "done"),
      entry("e", null, "done"),
    ];
    expect(pageCount(index, entries)).toBe(text);
  });
});

describe("the Home screen", () => {
  let shown: RenderedApp | undefined;
  beforeEach(() => {
    localStorage.clear();
    setPrefs({ ...defaultPrefs });
  });
  afterEach(() => shown?.restore());

  const modelOf = (args: unknown) =>
    arg(args, "courseId") === 1
      ? model([assignment(11, "Lab report", "2999-03-01"), assignment(12, "Essay", null, "A short essay on cells.")])
      : model([assignment(21, "Shell", "2999-01-10"), assignment(22, "Old quiz", "2000-01-01")]);
  const standard: Record<string, Reply> = {
    course_model: { run: modelOf },
    assignment_progress: {
      run: (args) =>
        arg(args, "courseId") === 1
          ? [progress(11, "planned", 1)]
          : [progress(22, "done", 3), progress(21, "answering")],
    },
    assignment_setup: {
      run: (args) =>
        arg(args, "assignmentId") === 11
          ? setupOf("planned", [
              milestone(1, "Outline", "done"),
              milestone(2, "Draft the method", "todo"),
              milestone(3, "Polish", "skipped"),
            ])
          : arg(args, "assignmentId") === 21
            ? setupOf("answering")
            : arg(args, "assignmentId") === 22
              ? setupOf("done", [milestone(4, "All of it", "done")])
              : null,
    },
    due_count: { result: 0 },
    work_notes: { result: [] },
  };
  const show = async (courseId: number | null, script: Record<string, Reply> = {}, courses: Course[] = [bio, cs]) => {
    shown = await showScreen(<HomeScreen courseId={courseId} />, courses, { ...standard, ...script });
    return shown;
  };
  const pageName = () => document.querySelector(".page-name")?.textContent;
  const hero = () => document.querySelector(".page-hero")?.textContent;

  it("one course that fails to load leaves the others shown, names it, and Try again loads it", async () => {
    let failing = true;
    const { shell } = await show(null, {
      course_model: {
        run: (args) => {
          if (arg(args, "courseId") === 2 && failing) throw { kind: "server", message: "database is locked" };
          return modelOf(args);
        },
      },
    });
    const problem = (await screen.findByText("I couldn’t load the assignments of CS 161.")).closest<HTMLElement>(
      ".load-problem",
    )!;
    await waitFor(() => expect(pageName()).toBe("Lab report"));
    expect(screen.getByText("1 of 2")).toBeInTheDocument();
    failing = false;
    await userEvent.click(within(problem).getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(screen.getByText("1 of 4")).toBeInTheDocument());
    expect(screen.queryByText(/I couldn’t load/)).toBeNull();
    expect(shell.argsOf("course_model").filter((a) => arg(a, "courseId") === 2)).toHaveLength(2);
  });

  it("when every course fails there is no “No assignments yet”, only what failed", async () => {
    await show(null, { course_model: { error: "database is locked" } });
    expect(await screen.findByText("I couldn’t load the assignments of Biology and CS 161.")).toBeInTheDocument();
    expect(screen.queryByText("No assignments yet")).toBeNull();
  });

  it("flips through every course's assignments in Home order with the arrows and the arrow keys", async () => {
    await show(null);
    expect(screen.getByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
    await waitFor(() => expect(pageName()).toBe("Shell"));
    expect(screen.getByText("1 of 4")).toHaveAttribute("aria-live", "polite");
    const previous = screen.getByRole("button", { name: "Previous assignment" });
    expect(previous).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Next: Lab report" }));
    expect(pageName()).toBe("Lab report");
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(pageName()).toBe("Essay");
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(pageName()).toBe("Old quiz");
    expect(screen.getByText("4 of 4 · finished")).toBeInTheDocument();
    // The last page: the arrow pressed keeps the focus and goes nowhere.
    expect(screen.getByRole("button", { name: "Next assignment" })).toHaveAttribute("aria-disabled", "true");
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(pageName()).toBe("Old quiz");
    fireEvent.keyDown(window, { key: "ArrowLeft", ctrlKey: true });
    expect(pageName()).toBe("Old quiz");
    fireEvent.keyDown(window, { key: "ArrowLeft" });
    expect(pageName()).toBe("Essay");
    expect(shown!.shell.argsOf("due_count")).toEqual([{ courseId: null }]);
  });

  it("leaves the arrow keys alone while typing or with a dialog open", async () => {
    await show(null);
    await waitFor(() => expect(pageName()).toBe("Shell"));
    const field = document.createElement("input");
    document.body.append(field);
    field.focus();
    fireEvent.keyDown(field, { key: "ArrowRight" });
    expect(pageName()).toBe("Shell");
    field.remove();
    const dialog = document.createElement("div");
    dialog.setAttribute("role", "dialog");
    document.body.append(dialog);
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(pageName()).toBe("Shell");
    dialog.remove();
  });

  it.each<[string, number, string, string[]]>([
    ["no setup yet", 12, "Let’s set this one up", ["Set up"]],
    ["a setup still answering", 21, "Finish setting this one up", ["Finish setup"]],
    ["a plan with a step to do", 11, "Draft the method", ["Continue", "Edit plan"]],
    ["every step done", 22, "Every step is done", ["Review your plan", "Edit plan"]],
  ])("%s: the hero line and its buttons", async (_, id, line, buttons) => {
    const only = id === 21 || id === 22 ? cs : bio;
    await show(only.id, {
      course_model: { result: model([assignment(id, "Only", "2999-01-01", "The brief in one line.")]) },
      assignment_progress: { result: [] },
    });
    await waitFor(() => expect(hero()).toBe(line));
    const actions = document.querySelector(".page-actions")!;
    expect(
      within(actions as HTMLElement)
        .getAllByRole("button")
        .map((b) => b.textContent!.trim()),
    ).toEqual(buttons);
    expect(screen.queryByText("The brief in one line.") !== null).toBe(
      buttons[0] === "Set up" || buttons[0] === "Finish setup",
    );
    expect(screen.queryByRole("button", { name: /Previous/ })).toBeNull();
    expect(document.querySelector(".page-count")).toBeNull();
  });

  it("shows the plan as dots: done, now, skipped, each named", async () => {
    await show(1);
    const dots = await screen.findByRole("list", { name: "Plan: 1 of 3 done" });
    expect(
      within(dots)
        .getAllByRole("listitem")
        .map((dot) => [dot.getAttribute("aria-label"), dot.className]),
    ).toEqual([
      ["Outline (done)", "done"],
      ["Draft the method (now)", "now"],
      ["Polish (skipped)", "skipped"],
    ]);
  });

  it("Continue starts the assignment's session and opens it; a failure toasts and the button works again", async () => {
    const { store, shell } = await show(1, {
      start_session: { error: { kind: "auth", message: "You're signed out. Sign in again to keep going." } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Continue" }));
    await waitFor(() => expect(store.getSnapshot().toastText).toBe("You're signed out. Sign in again to keep going."));
    expect(store.getSnapshot().toastKind).toBe("error");
    expect(screen.getByRole("button", { name: "Continue" })).toBeEnabled();
    shell.script("start_session", { result: { id: 40 } });
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "session", courseId: 1, sessionId: 40 }));
    const args = { courseId: 1, assignmentId: 11, track: "assignment" };
    expect(shell.argsOf("start_session")).toEqual([args, args]);
  });

  it("Set up opens the setup takeover; Edit plan and Files go to the assignment", async () => {
    const { store } = await show(1);
    await userEvent.click(await screen.findByRole("button", { name: "Edit plan" }));
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 1, assignmentId: 11, tab: "plan" });
    await userEvent.click(screen.getByRole("button", { name: "Files" }));
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 1, assignmentId: 11, tab: "files" });
    await userEvent.click(screen.getByRole("button", { name: "Next: Essay" }));
    await userEvent.click(await screen.findByRole("button", { name: "Set up" }));
    expect(store.getSnapshot().setupFor).toEqual({ courseId: 1, assignmentId: 12, change: false });
  });

  it("counts the open review notes of the page shown on its Notes button", async () => {
    await show(1, { work_notes: { run: (args) => (arg(args, "assignmentId") === 11 ? [{ id: 1 }, { id: 2 }] : []) } });
    expect(await screen.findByRole("button", { name: "Notes · 2" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Next: Essay" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: /Notes/ })).toBeNull());
  });

  it("the add button asks for files for this course; the ledge shows due cards and the way to the course", async () => {
    const { store, shell } = await show(1, { due_count: { result: 3 }, "shell.dialog.open": { result: null } });
    await userEvent.click(await screen.findByRole("button", { name: "3 cards due · Review" }));
    expect(store.getSnapshot().route).toEqual({ name: "cards" });
    store.go({ name: "home", courseId: 1 });
    await userEvent.click(screen.getByRole("button", { name: "Add an assignment" }));
    await waitFor(() => expect(shell.argsOf("shell.dialog.open")).toHaveLength(1));
    expect(shell.argsOf("shell.dialog.open")[0]).toMatchObject({ title: "Choose assignment files", multiple: true });
    await userEvent.click(screen.getByRole("button", { name: "Study the course" }));
    expect(store.getSnapshot().route).toEqual({ name: "board", courseId: 1 });
    expect(shell.argsOf("due_count")).toEqual([{ courseId: 1 }]);
  });

  it("with no assignments, once loaded: the empty state and no cards due", async () => {
    await show(null, { course_model: { result: model([]) }, assignment_progress: { result: [] } });
    expect(await screen.findByText("No assignments yet")).toBeInTheDocument();
    expect(screen.getByText("No cards due")).toBeInTheDocument();
    expect(screen.getByText("Drop files anywhere to add an assignment")).toBeInTheDocument();
  });

  it("an answer to a load that a newer one replaced is dropped", async () => {
    const answers: Array<(value: CourseModel) => void> = [];
    const { store } = await show(1, {
      course_model: { run: () => new Promise<CourseModel>((resolve) => answers.push(resolve)) },
    });
    await waitFor(() => expect(answers).toHaveLength(1));
    act(() => store.bumpModel());
    await waitFor(() => expect(answers).toHaveLength(2));
    await act(async () => answers[1](model([assignment(11, "Newer")])));
    await waitFor(() => expect(pageName()).toBe("Newer"));
    await act(async () => answers[0](model([assignment(11, "Older")])));
    expect(pageName()).toBe("Newer");
  });

  it("once loaded, points out the page's button, the plan, the flip arrow and the add button", async () => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(200, 200, 80, 36));
    try {
      await show(1);
      await screen.findByRole("list", { name: "Plan: 1 of 3 done" });
      const note = await screen.findByRole("note", {}, { timeout: 5000 });
      expect(note).toHaveTextContent("Pick up right where you left off.");
      expect(note).toHaveTextContent("1 of 4");
    } finally {
      vi.restoreAllMocks();
    }
  });

  describe("the syllabus bar", () => {
    it("adds the chosen file, reads the course list again and reads the course", async () => {
      const { shell, store } = await show(2, {
        "shell.dialog.open": { result: "/h/CS 161/syllabus.pdf" },
        add_course_files: { result: cs },
        read_course: { run: () => new Promise(() => {}) },
      });
      await waitFor(() => expect(shell.argsOf("list_courses")).toHaveLength(2));
      await userEvent.click(screen.getByRole("button", { name: "Add syllabus" }));
      await waitFor(() => expect(shell.argsOf("read_course")).toEqual([{ courseId: 2, force: false }]));
      expect(shell.argsOf("shell.dialog.open")[0]).toEqual({
        title: "Choose the syllabus for CS 161",
        multiple: false,
        directory: false,
        filters: [{ name: "Syllabus", extensions: ["pdf", "docx", "doc", "txt", "md", "html", "rtf"] }],
      });
      expect(shell.argsOf("add_course_files")).toEqual([{ courseId: 2, paths: ["/h/CS 161/syllabus.pdf"] }]);
      expect(shell.argsOf("list_courses")).toHaveLength(3);
      expect(store.getSnapshot().reading[2].busy).toBe(true);
    });

    it("shows a failure as a toast and stays", async () => {
      const { store } = await show(2, {
        "shell.dialog.open": { result: ["/h/s.pdf"] },
        add_course_files: { error: "The course folder is gone." },
      });
      await userEvent.click(screen.getByRole("button", { name: "Add syllabus" }));
      await waitFor(() => expect(store.getSnapshot().toastText).toBe("The course folder is gone."));
      expect(screen.getByRole("button", { name: "Add syllabus" })).toBeEnabled();
    });

    it("Not now hides it for that course for good; a course with a syllabus or all courses never show it", async () => {
      await show(2);
      await userEvent.click(screen.getByRole("button", { name: "Not now" }));
      expect(screen.queryByRole("region", { name: "No syllabus yet" })).toBeNull();
      expect(getPrefs().syllabusQuiet).toEqual([2]);
      shown!.restore();
      cleanup();
      setPrefs({ syllabusQuiet: [] });
      await show(null);
      expect(screen.queryByRole("region", { name: "No syllabus yet" })).toBeNull();
    });
  });
});
