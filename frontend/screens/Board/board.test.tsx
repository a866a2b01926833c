import { afterEach, describe, expect, it } from "vitest";
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Assessment, Assignment, CourseModel, Lesson, SessionHead, Unit } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course } from "../../test/courses";
import { showScreen, type RenderedApp } from "../../test/render_app";
import { todayText } from "../../ui";
import { lastSessionOf } from "./last_session";
import { StudyBoard } from "./StudyBoard";

const calc = course(4, "Calculus");
const today = todayText();
const unit = (id: number, title: string, starts: string | null, ends: string | null): Unit => ({
  id,
  title,
  starts,
  ends,
  summary: "",
  concepts: [],
});
const assessment = (id: number, title: string, due: string | null): Assessment => ({
  id,
  title,
  kind: "assignment",
  due,
  weight: null,
  unitTitles: [],
  assignmentId: null,
});
const model = (extra: Partial<CourseModel> = {}) =>
  courseModel({ title: "Calculus", code: "MATH 101", readAt: 1, ...extra });
const listed = (id: number, name: string, fileCount = 2): Assignment => ({
  id,
  courseId: 4,
  name,
  folder: name,
  dueAt: null,
  fileCount,
  modified: Math.floor(Date.now() / 1000) - 7200,
});
const view = (extra: Partial<SessionHead>): SessionHead => ({
  id: 70,
  courseId: 4,
  assignmentId: null,
  track: "course",
  milestone: null,
  claimPending: false,
  startedAt: Math.floor(Date.now() / 1000) - 3 * 86_400,
  endedAt: null,
  summary: null,
  items: [],
  itemCount: 0,
  ...extra,
});
const lesson = (n: number): Lesson => ({
  id: `L${n}`,
  topic: "t",
  title: `Lesson ${n}`,
  assignmentId: null,
  createdAt: 0,
  lesson: null,
  notes: [],
});
const question = (concepts: string[] = []) => ({ label: "1", text: "q", concepts });

describe("lastSessionOf", () => {
  it.each<[string, unknown, ReturnType<typeof lastSessionOf>]>([
    ["no summary", null, null],
    [
      "a reflection's next time and the first three lines",
      { minutes: 25, checks: 4, checksRight: 3, did: ["a", "b", "c", "d"], nextTime: "Try the chain rule" },
      { title: "Try the chain rule", did: ["a", "b", "c"], minutes: 25, checks: 4, checksRight: 3 },
    ],
    [
      "statistics alone",
      { minutes: 5, checks: 0, checksRight: 0, did: null, nextTime: null },
      { title: "Ready when you are", did: [], minutes: 5, checks: 0, checksRight: 0 },
    ],
  ])("%s", (_, summary, expected) => {
    expect(lastSessionOf(view({ summary, endedAt: 1 }))).toEqual(expected);
  });
});

describe("the Study board", () => {
  let shown: RenderedApp | undefined;
  afterEach(() => shown?.restore());

  const show = async (script: Record<string, Reply> = {}, courses = [calc]) => {
    shown = await showScreen(<StudyBoard courseId={4} />, courses, {
      course_model: { result: model() },
      list_lessons: { result: [] },
      list_assignments: { result: [] },
      due_count: { result: 0 },
      latest_session: { result: null },
      ...script,
    });
    return shown;
  };

  it("the next deadline's pill goes to its assignment; a session starts toward it", async () => {
    const { store, shell } = await show({
      course_model: {
        result: model({
          assessments: [
            assessment(1, "Old", "2000-01-01"),
            assessment(2, "PS 3", today),
            assessment(3, "Final", "2999-12-01"),
          ],
          assignments: [
            modelAssignment(9, "Other", { questions: [question()] }),
            modelAssignment(8, "PS 3 folder", { assessmentId: 2, questions: [question(), question()] }),
          ],
        }),
      },
      start_session: { result: view({ id: 71 }) },
    });
    const pill = await screen.findByRole("button", { name: /^PS 3 · due/ });
    expect(pill).toHaveClass("due");
    expect(pill).toHaveTextContent(`PS 3 · due ${new Date().toLocaleDateString("en-GB", { weekday: "short" })}`);
    expect(pill).toHaveTextContent(/· today$/);
    expect(screen.getByText("2 questions")).toBeInTheDocument();
    await userEvent.click(await screen.findByRole("button", { name: "Start studying" }));
    await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "session", courseId: 4, sessionId: 71 }));
    expect(shell.argsOf("start_session")).toEqual([{ courseId: 4, assignmentId: 8, track: "course" }]);
    await userEvent.click(pill);
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 4, assignmentId: 8 });
  });

  it("a failing latest_session keeps Start studying, says what did not load, and Try again loads it", async () => {
    const { shell } = await show({ latest_session: { error: "database is locked" } });
    const problem = (await screen.findByText("I couldn’t load your last study session.")).closest<HTMLElement>(
      ".load-problem",
    )!;
    expect(screen.getByRole("button", { name: "Start studying" })).toBeEnabled();
    shell.script("latest_session", { result: view({}) });
    await userEvent.click(within(problem).getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", { name: "Continue studying" })).toBeInTheDocument();
    expect(screen.queryByText(/I couldn’t load/)).toBeNull();
  });

  it("with no deadline ahead and no assignment with questions: no pill, and a course session for no assignment", async () => {
    const { shell, store } = await show({
      course_model: { result: model({ assessments: [assessment(1, "Old", "2000-01-01")] }) },
      start_session: { error: "The course is gone." },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Start studying" }));
    await waitFor(() => expect(store.getSnapshot().toastText).toBe("The course is gone."));
    expect(store.getSnapshot().toastKind).toBe("error");
    expect(shell.argsOf("start_session")).toEqual([{ courseId: 4, assignmentId: null, track: "course" }]);
    expect(screen.getByRole("button", { name: "Start studying" })).toBeEnabled();
    expect(screen.queryByRole("button", { name: /· due/ })).toBeNull();
  });

  it("an unlinked next deadline's pill goes to the Course screen", async () => {
    const { store } = await show({
      course_model: { result: model({ assessments: [assessment(3, "Final", "2999-12-01")] }) },
    });
    const pill = await screen.findByRole("button", { name: /^Final · due/ });
    expect(pill).not.toHaveClass("due");
    await userEvent.click(pill);
    expect(store.getSnapshot().route).toEqual({ name: "course", courseId: 4 });
  });

  it.each<[string, SessionHead | null, string[]]>([
    ["an open session", view({ itemCount: 3 }), ["Pick up where you left off", "3 moves on the board so far."]],
    [
      "no session yet",
      null,
      [
        "Ready when you are",
        "Start a study session and I'll take it from here, one step at a time, toward your next assignment.",
      ],
    ],
    [
      "an ended session with its reflection",
      view({
        endedAt: Math.floor(Date.now() / 1000) - 86_400 * 3,
        summary: { minutes: 25, checks: 4, checksRight: 3, did: ["Did one", "Did two"], nextTime: "Next: limits" },
      }),
      ["Next: limits", "Did one", "Did two", "Last session: 25 min · 3/4 checks right · 3 days ago"],
    ],
  ])("the panel for %s", async (_, latest, lines) => {
    await show({ latest_session: { result: latest } });
    const panel = await screen.findByRole("region", { name: "On the board" });
    for (const line of lines) expect(await within(panel).findByText(line)).toBeInTheDocument();
  });

  it("Continue studying goes back into the open session", async () => {
    const { store } = await show({ latest_session: { result: view({ id: 75 }) } });
    await userEvent.click(await screen.findByRole("button", { name: "Continue studying" }));
    expect(store.getSnapshot().route).toEqual({ name: "session", courseId: 4, sessionId: 75 });
  });

  it("lists the newest three of the course's lessons and opens one", async () => {
    const { store } = await show({ list_lessons: { result: Array.from({ length: 50 }, (_, i) => lesson(i + 1)) } });
    const rows = await screen.findAllByRole("button", { name: /^Lesson \d+/ });
    expect(rows.map((row) => row.querySelector(".row-title")!.textContent)).toEqual([
      "Lesson 1",
      "Lesson 2",
      "Lesson 3",
    ]);
    await userEvent.click(rows[1]);
    expect(store.getSnapshot().route).toEqual({ name: "lesson", courseId: 4, lessonId: "L2" });
  });

  it("lists the first six assignments: questions when read, else files; due or last change", async () => {
    const { store } = await show({
      course_model: {
        result: model({
          assignments: [
            modelAssignment(1, "A1", {
              read: true,
              questions: [question(), question(), question()],
              due: "2999-01-01",
            }),
          ],
        }),
      },
      list_assignments: { result: Array.from({ length: 8 }, (_, i) => listed(i + 1, `A${i + 1}`, 4)) },
    });
    const block = await screen.findByRole("region", { name: "Assignments" });
    await within(block).findByText("3 questions");
    const rows = within(block)
      .getAllByRole("button")
      .filter((b) => b.classList.contains("list-row"));
    expect(rows).toHaveLength(6);
    expect(rows[0]).toHaveTextContent(/^A13 questionsdue in \d+ days$/);
    expect(rows[1]).toHaveTextContent("A24 files2 h ago");
    // Cut for room, a name keeps its number and shows whole as a tooltip.
    const name = rows[1].querySelector("b > .cut-name") as HTMLElement;
    expect([name.title, name.querySelector(".cut-tail")?.textContent]).toEqual(["A2", "2"]);
    await userEvent.click(rows[1]);
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 4, assignmentId: 2 });
  });

  it("with no assignment folders: the empty state, and Add asks for files", async () => {
    const { shell } = await show({ "shell.dialog.open": { result: null } });
    const block = await screen.findByRole("region", { name: "Assignments" });
    expect(await within(block).findByText("No assignments yet")).toBeInTheDocument();
    await userEvent.click(within(block).getByRole("button", { name: "Add" }));
    await waitFor(() => expect(shell.argsOf("shell.dialog.open")).toHaveLength(1));
  });

  it("the syllabus ladder marks done, now and later units and leads to Units & deadlines", async () => {
    const { store } = await show({
      course_model: {
        result: model({
          units: [
            unit(1, "Limits", "2000-01-01", "2000-02-01"),
            unit(2, "Derivatives", "2000-02-02", "2999-01-01"),
            unit(3, "Integrals", "2999-02-01", null),
            unit(4, "Series", null, null),
          ],
        }),
      },
    });
    const block = await screen.findByRole("region", { name: "Syllabus" });
    expect(await within(block).findByText("4 units")).toBeInTheDocument();
    const rungs = [...block.querySelectorAll(".rung")];
    expect(rungs.map((r) => [r.className, r.textContent])).toEqual([
      ["rung is-done", "Limits✓"],
      ["rung is-now", "Derivativesnow"],
      ["rung is-later", "IntegralsFri 1 Feb"],
      ["rung is-later", "Series"],
    ]);
    await userEvent.click(within(block).getByRole("button", { name: "Units & deadlines" }));
    expect(store.getSnapshot().route).toEqual({ name: "course", courseId: 4 });
  });

  it.each<[string, number | null, string]>([
    ["an unread course with a syllabus offers to read it", 1, "I haven't read this course yet"],
    ["an unread course without one says how to add it", null, "No syllabus found"],
  ])("%s", async (_, syllabusFileId, text) => {
    await show(
      { course_model: { result: model({ readAt: null }) }, read_course: { run: () => new Promise(() => {}) } },
      [{ ...calc, syllabusFileId }],
    );
    const block = await screen.findByRole("region", { name: "Syllabus" });
    expect(await within(block).findByText(text)).toBeInTheDocument();
    if (syllabusFileId !== null) {
      await userEvent.click(within(block).getByRole("button", { name: "Read my course" }));
      expect(await within(block).findByRole("button", { name: "Reading…" })).toHaveAttribute("aria-disabled", "true");
      expect(within(block).getByText("Starting…")).toBeInTheDocument();
    }
  });

  it("due cards: the count, Review cards, and the tray's chips; the mini-lesson dialog opens from the tray", async () => {
    const { store } = await show({ due_count: { result: 5 } });
    const block = await screen.findByRole("region", { name: "Flashcards" });
    expect(await within(block).findByText("5")).toBeInTheDocument();
    await userEvent.click(screen.getAllByRole("button", { name: "Mini-lesson" })[1]);
    expect(screen.getByRole("dialog", { name: "Make a mini-lesson" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(within(block).getByRole("button", { name: "Review cards" }));
    expect(store.getSnapshot().route).toEqual({ name: "cards" });
  });

  it("no cards due: nothing due, and the tray's Review cards is disabled", async () => {
    await show();
    expect(await screen.findByText("Nothing due")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Review cards" })).toBeDisabled();
  });
});
