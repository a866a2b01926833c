import { afterEach, describe, expect, it, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { CourseModel, CourseModelAssignment, Unit } from "../../../api";
import type { Reply } from "../../../api/fake_shell";
import { course } from "../../../test/courses";
import { showScreen, type RenderedApp } from "../../../test/render_app";
import { todayText } from "../../../ui";
import { MiniLessonDialog } from "./MiniLessonDialog";
import { lessonSuggestions } from "./suggestions";

const today = todayText();
const unit = (id: number, starts: string | null, ends: string | null, concepts: string[]): Unit => ({
  id,
  title: `Unit ${id}`,
  starts,
  ends,
  summary: "",
  concepts: concepts.map((name, index) => ({ id: id * 100 + index, name })),
});
const assignment = (id: number, name: string, due: string | null, concepts: string[][]): CourseModelAssignment => ({
  id,
  name,
  folder: name,
  summary: null,
  questions: concepts.map((list, index) => ({ label: String(index + 1), text: "q", concepts: list })),
  assessmentId: null,
  due,
  read: true,
});
const model = (units: Unit[], assignments: CourseModelAssignment[]): CourseModel => ({
  title: "Calculus",
  code: "MATH 101",
  term: null,
  readAt: 1,
  units,
  assessments: [],
  assignments,
});

const calculus = model(
  [
    unit(1, "2000-01-01", "2000-02-01", ["limits"]),
    unit(2, "2000-02-01", "2999-01-01", ["chain rule", "product rule"]),
  ],
  [
    assignment(7, "Essay", null, [["limits"]]),
    assignment(8, "PS 3", "2999-05-01", [
      ["chain rule", "implicit"],
      ["implicit", "related rates"],
    ]),
    assignment(9, "Lab", "2999-06-01", []),
  ],
);

describe("lessonSuggestions", () => {
  it.each<[string, CourseModel | null, number | null, string[]]>([
    ["no model yet: none", null, null, []],
    ["no protection: the current unit's concepts", calculus, null, ["chain rule", "product rule"]],
    [
      "the protected assignment's concepts first, repeats removed",
      calculus,
      8,
      ["chain rule", "implicit", "related rates", "product rule"],
    ],
    [
      "at most eight",
      model(
        [unit(1, null, null, ["a", "b", "c", "d", "e"])],
        [assignment(1, "x", "2999-01-01", [["f", "g", "h", "i"]])],
      ),
      1,
      ["f", "g", "h", "i", "a", "b", "c", "d"],
    ],
    ["no unit going on now: the first unit", model([unit(1, "2999-01-01", null, ["later"])], []), null, ["later"]],
  ])("%s", (_, given, protectedId, expected) => {
    expect(lessonSuggestions(given, protectedId, today)).toEqual(expected);
  });
});

describe("the mini-lesson dialog", () => {
  let shown: RenderedApp | undefined;
  afterEach(() => shown?.restore());

  const open = async (given: CourseModel | null, generate: Reply = { result: { id: "L9", notes: [] } }) => {
    const onClose = vi.fn();
    shown = await showScreen(
      <MiniLessonDialog courseId={3} model={given} onClose={onClose} />,
      [course(3, "Calculus")],
      {
        generate_lesson: generate,
      },
    );
    return onClose;
  };

  it("names its topic field and its select by their labels, not by the placeholder or the field's frame", async () => {
    await open(calculus);
    // The frame around a field is a label of its own, which a browser may take as the name.
    const named = (control: HTMLElement) =>
      document.getElementById(control.getAttribute("aria-labelledby") ?? "")?.textContent;
    expect(named(screen.getByRole("textbox", { name: "What should it cover?" }))).toBe("What should it cover?");
    expect(named(screen.getByRole("combobox", { name: "Protect this assignment" }))).toBe("Protect this assignment");
  });

  it("protects the first assignment with questions and a due date, and offers its concepts", async () => {
    await open(calculus);
    const topic = screen.getByRole("textbox", { name: "What should it cover?" });
    await waitFor(() => expect(topic).toHaveFocus());
    const select = screen.getByRole("combobox", { name: "Protect this assignment" });
    expect(select).toHaveValue("8");
    expect([...select.querySelectorAll("option")].map((o) => o.textContent)).toEqual([
      "All my assignments",
      "Essay · 1 question",
      "PS 3 · 2 questions",
    ]);
    const chips = screen.getByRole("group", { name: "Suggested topics" });
    expect(chips).toHaveTextContent("chain ruleimplicitrelated ratesproduct rule");
    await userEvent.click(screen.getByRole("button", { name: "implicit" }));
    expect(topic).toHaveValue("implicit");
    expect(screen.getByRole("button", { name: "implicit" })).toHaveAttribute("aria-pressed", "true");
  });

  it("makes the lesson with the topic as typed and the protected id, shows its first note and opens it", async () => {
    const onClose = await open(calculus, { result: { id: "L9", notes: ["I left out question 2.", "other"] } });
    await userEvent.type(screen.getByRole("textbox", { name: "What should it cover?" }), " u-substitution ");
    await userEvent.click(screen.getByRole("button", { name: "Make lesson" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(shown!.shell.argsOf("generate_lesson")).toEqual([
      { courseId: 3, topic: " u-substitution ", assignmentId: 8 },
    ]);
    const state = shown!.store.getSnapshot();
    expect(state.route).toEqual({ name: "lesson", courseId: 3, lessonId: "L9" });
    expect(state.toastText).toBe("I left out question 2.");
    expect(state.modelVersion).toBe(1);
  });

  it("before the model arrives: no suggestions, no protection, and the lesson protects nothing", async () => {
    await open(null);
    expect(screen.queryByRole("group", { name: "Suggested topics" })).toBeNull();
    expect(screen.queryByRole("combobox")).toBeNull();
    await userEvent.type(screen.getByRole("textbox", { name: "What should it cover?" }), "limits{Enter}");
    await waitFor(() =>
      expect(shown!.shell.argsOf("generate_lesson")).toEqual([{ courseId: 3, topic: "limits", assignmentId: null }]),
    );
  });

  it("a topic of spaces keeps Make lesson disabled and Enter does nothing", async () => {
    await open(calculus);
    await userEvent.type(screen.getByRole("textbox", { name: "What should it cover?" }), "   {Enter}");
    expect(screen.getByRole("button", { name: "Make lesson" })).toBeDisabled();
    expect(shown!.shell.argsOf("generate_lesson")).toEqual([]);
  });

  it("while writing says so and Cancel waits; a failure shows inside and keeps the topic and choice", async () => {
    let fail!: (why: unknown) => void;
    const onClose = await open(calculus, { run: () => new Promise((_, reject) => (fail = reject)) });
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Protect this assignment" }), "7");
    await userEvent.type(screen.getByRole("textbox", { name: "What should it cover?" }), "limits");
    await userEvent.click(screen.getByRole("button", { name: "Make lesson" }));
    expect(await screen.findByRole("button", { name: "Writing…" })).toHaveAttribute("aria-disabled", "true");
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(screen.getByText(/^Writing the lesson, checking every formula/)).toBeInTheDocument();
    fail({ kind: "network", message: "I couldn't reach the model. Check your connection." });
    expect(await screen.findByRole("alert")).toHaveTextContent("I couldn't reach the model. Check your connection.");
    expect(screen.getByRole("textbox", { name: "What should it cover?" })).toHaveValue("limits");
    expect(screen.getByRole("combobox", { name: "Protect this assignment" })).toHaveValue("7");
    expect(screen.getByRole("button", { name: "Make lesson" })).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalled();
  });
});
