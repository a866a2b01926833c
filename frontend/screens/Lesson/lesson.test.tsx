import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Lesson } from "../../api";
import { blockSchema } from "../../board/contract";
import { course } from "../../test/courses";
import { showApp, type ShownApp } from "../../test/show_app";
import { didCaption, lessonView } from "./lesson_view";
import { sampleLesson } from "./sample_lesson";

vi.mock("../../board/render/mermaid_runtime", () => ({
  drawMermaid: vi.fn(() => Promise.resolve("<svg><text>flow</text></svg>")),
  prepareMermaid: vi.fn(),
}));

const calculus = course(1, "Calculus");
let app: ShownApp | undefined;
afterEach(() => {
  app?.restore();
  app = undefined;
});

const board = () => document.querySelector(".lesson-board") as HTMLElement;
const pills = () => [...document.querySelectorAll(".strip .pill")].map((pill) => pill.textContent);

const limits: Lesson = {
  id: "L-42",
  topic: "limits at infinity",
  title: "Limits far out",
  assignmentId: null,
  createdAt: Math.floor(Date.now() / 1000) - 10,
  // The document the writer answered carries an id of its own; the screen goes by the record's.
  lesson: {
    id: "writer-own-id",
    title: "Limits far out",
    blocks: [
      { type: "explanation", id: "e1", body: "Divide by the **highest power**." },
      {
        type: "quiz",
        id: "q1",
        mode: "check",
        question: "What is the limit of $1/x$?",
        choices: [
          { id: "A", text: "0" },
          { id: "B", text: "1" },
        ],
        answer: "A",
        lookAgain: "Try a big x.",
      },
      { type: "flashcard", id: "f1", front: "1/x far out?", back: "0" },
    ],
  },
  notes: ["I left out the answer to question 2.", "The example uses other numbers than your assignment."],
};

describe("the sample lesson", () => {
  it("is within the block contract and shows every block type", () => {
    const types = sampleLesson.blocks.map((block) => (block.type === "diagram" ? block.kind : block.type));
    expect(new Set(types)).toEqual(
      new Set([
        "note",
        "explanation",
        "plot",
        "math",
        "quiz",
        "hint",
        "mermaid",
        "svg",
        "exercise",
        "flashcard",
        "source",
      ]),
    );
    for (const block of sampleLesson.blocks) expect(blockSchema.safeParse(block).success, block.id).toBe(true);
  });

  it("without a lesson id: the sample's title, part and blocks, its SVG drawn without its script, and nothing asked", async () => {
    app = await showApp({ name: "lesson", courseId: 1 }, [calculus]);
    expect(await screen.findByRole("heading", { level: 1, name: "When the integral comes back around" })).toBeVisible();
    expect(pills()).toEqual(["Part 2 of 3", "Sample lesson"]);
    const blocks = board().querySelectorAll(".board-block");
    expect(blocks).toHaveLength(12);
    expect(board().querySelector(".is-unreadable")).toBeNull();
    expect([...blocks].map((block) => block.querySelector(".kicker")?.textContent)).toEqual([
      "Note on your work",
      "On the board",
      "Sketch",
      "Worked through",
      "Your turn",
      "Hint",
      "Sketch",
      "Sketch",
      "Exercise",
      "Flashcard",
      "Source",
      "Note on your work",
    ]);
    const drawing = board().querySelector(".safe-svg-block")!.shadowRoot!;
    expect(drawing.querySelector("svg text")?.textContent).toBe("∫ u dv");
    expect(drawing.querySelector("script")).toBeNull();
    expect((window as { sampleLessonScriptRan?: boolean }).sampleLessonScriptRan).toBeUndefined();
    expect(screen.getByRole("img", { name: "Plot of eˣ sin x" })).toBeInTheDocument();
    expect(app.shell.argsOf("get_lesson")).toEqual([]);
  });
});

describe("a stored lesson", () => {
  it("another mini-lesson made through the dialog is opened by the id the system answered, with its notes above its blocks", async () => {
    const older: Lesson = {
      ...limits,
      id: "L-41",
      title: "Limits nearby",
      lesson: { ...(limits.lesson as object), title: "Limits nearby" },
      notes: [],
    };
    app = await showApp({ name: "lesson", courseId: 1, lessonId: "L-41" }, [calculus], {
      generate_lesson: { result: { id: "L-42", notes: ["I left out the answer to question 2."] } },
      get_lesson: {
        run: (args) => [older, limits].find((lesson) => lesson.id === (args as { id: string }).id) ?? null,
      },
    });
    await screen.findByRole("heading", { level: 1, name: "Limits nearby" });
    await userEvent.click(screen.getByRole("button", { name: "Another mini-lesson" }));
    const dialog = screen.getByRole("dialog", { name: "Make a mini-lesson" });
    await userEvent.type(within(dialog).getByRole("textbox"), "limits at infinity");
    await userEvent.click(within(dialog).getByRole("button", { name: "Make lesson" }));

    expect(await screen.findByRole("heading", { level: 1, name: "Limits far out" })).toBeVisible();
    expect(app.shell.argsOf("generate_lesson")).toEqual([
      { courseId: 1, topic: "limits at infinity", assignmentId: null },
    ]);
    expect(app.shell.argsOf("get_lesson")).toEqual([{ id: "L-41" }, { id: "L-42" }]);
    expect(app.store.getSnapshot().route).toEqual({ name: "lesson", courseId: 1, lessonId: "L-42" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(pills()).toEqual(["“limits at infinity” · just now"]);
    const notes = [...board().querySelectorAll(".lesson-notes li")];
    expect(notes.map((note) => note.textContent?.trim())).toEqual(limits.notes);
    expect(notes.every((note) => note.querySelector(".icon"))).toBe(true);
    const first = board().querySelector(".lesson-notes, .board-block");
    expect(first).toHaveClass("lesson-notes");
    expect(within(board()).getByText("highest power")).toBeInTheDocument();
    expect(board().querySelectorAll(".board-block")).toHaveLength(3);
  });

  it("counts what the student does in its blocks, sends none of it, and says so in the strip", async () => {
    app = await showApp({ name: "lesson", courseId: 1, lessonId: "L-42" }, [calculus], {
      get_lesson: { result: limits },
    });
    await screen.findByRole("heading", { level: 1, name: "Limits far out" });
    expect(screen.queryByText(/you did/)).toBeNull();

    await userEvent.click(screen.getByRole("radio", { name: /0/ }));
    await userEvent.click(screen.getByRole("button", { name: "Check" }));
    expect(screen.getByText(didCaption(1))).toHaveTextContent(
      /^1 thing you did · saved once the ardel can learn from them$/,
    );
    await userEvent.click(screen.getByRole("button", { name: "Show answer" }));
    expect(screen.getByText(didCaption(2))).toHaveTextContent(/^2 things you did/);
    expect(app.shell.argsOf("session_event")).toEqual([]);
    expect(app.shell.calls.map((call) => call.command)).not.toContain("review_card");
  });

  it("a lesson the system no longer has is gone: no title and no part", async () => {
    app = await showApp({ name: "lesson", courseId: 1, lessonId: "L-9" }, [calculus], { get_lesson: { result: null } });
    expect(await screen.findByText("This lesson is gone")).toBeVisible();
    expect(screen.getByText("It may have belonged to a course you removed.")).toBeVisible();
    expect(screen.queryByRole("heading", { level: 1 })).toBeNull();
    expect(pills()).toEqual([]);
  });

  it("a lesson that cannot be read shows nothing on the board and goes to the error reports", async () => {
    app = await showApp({ name: "lesson", courseId: 1, lessonId: "L-42" }, [calculus], {
      get_lesson: { error: { kind: "server", message: "database is locked" } },
    });
    await waitFor(() => expect(app!.shell.argsOf("send_feedback")).toHaveLength(1));
    expect(app.shell.argsOf("send_feedback")[0]).toMatchObject({ kind: "error", text: "database is locked" });
    expect(board()).toBeEmptyDOMElement();
    expect(screen.queryByRole("heading", { level: 1 })).toBeNull();
  });

  it("a document with a part shows it in bold numbers; one whose part is not whole numbers shows none", () => {
    expect(lessonView({ title: "T", part: { n: 1, of: 3 }, blocks: [] })).toEqual({
      title: "T",
      part: { n: 1, of: 3 },
      blocks: [],
    });
    expect(lessonView({ title: 7, part: { n: 1.5, of: 3 } })).toEqual({ title: "", part: null, blocks: undefined });
    expect(lessonView(null)).toEqual({ title: "", part: null, blocks: undefined });
  });
});

describe("the strip and the tray", () => {
  it("goes back to where the student came from; the tray's ask field and Hint wait for the director", async () => {
    app = await showApp({ name: "lesson", courseId: 1 }, [calculus]);
    await screen.findByRole("heading", { level: 1 });
    expect(screen.getByText("Asking me things arrives with the director")).toBeVisible();
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.getByRole("button", { name: "Hint" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: /^Assignments/ }));
    expect(app.store.getSnapshot().route).toEqual({ name: "home" });
  });
});
