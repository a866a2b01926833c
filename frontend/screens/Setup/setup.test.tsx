import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeShell, Reply } from "../../api/fake_shell";
import type { SetupQuestion, SetupState } from "../../api";
import { AppRoot } from "../../app/AppRoot";
import { defaultPrefs, setPrefs, type AppStore } from "../../state";
import { answering, milestone, planned } from "../../test/assignments";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";
import { CHOICE_SEND_MS } from "./use_setup";

const lang: SetupQuestion = {
  id: "lang",
  text: "Which language?",
  kind: "choice",
  choices: ["C", "Go", "Rust"],
  required: true,
};
const words: SetupQuestion = {
  id: "own_words",
  text: "Your part, in your words?",
  kind: "text",
  choices: [],
  required: false,
};
const team: SetupQuestion = {
  id: "team",
  text: "Alone or in a pair?",
  kind: "choice",
  choices: ["Alone", "Pair"],
  required: false,
};

const plan = planned(
  [milestone(1, "todo", { title: "Parse", doneWhen: "It parses ls -l" }), milestone(2, "todo", { title: "Pipes" })],
  { summary: "You write the shell in C.", stack: "C" },
);

let shell: FakeShell;
let restore: () => void;
beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs });
});
afterEach(() => {
  restore?.();
  vi.useRealTimers();
});

async function open(state: SetupState, script: Record<string, Reply> = {}, change = false) {
  let store: AppStore;
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    ...signedIn([course(3, "Operating Systems")]),
    course_model: {
      result: courseModel({
        readAt: 1,
        assignments: [modelAssignment(7, "Shell lab", { folder: "Lab 1", read: true })],
      }),
    },
    start_assignment_setup: { result: state },
    answer_setup: { result: null },
    plan_assignment: { result: plan },
    code_folder: { result: null },
    make_code_folder: { result: "/h/Lab 1/code" },
    assignment_setup: { result: plan },
    list_assignments: { result: [] },
    ...script,
  }));
  await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "home" }));
  act(() => store.openSetup(3, 7, change));
  return store;
}

const takeover = () => screen.findByRole("dialog", { name: "Set up Shell lab" });
const answers = () =>
  shell.argsOf("answer_setup").map((args) => {
    const { questionId, answer } = args as { questionId: string; answer: string | null };
    return [questionId, answer];
  });

describe("the setup takeover", () => {
  it("asks one question at a time, answers and plans, then shows the plan", async () => {
    await open(answering([lang, words, team]));
    await takeover();
    expect(await screen.findByRole("heading", { name: "Which language?" })).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "Question 1 of 3" })).toBeInTheDocument();
    expect(screen.getByText("Setting up · Shell lab")).toBeInTheDocument();
    await userEvent.keyboard("2");
    expect(screen.getByRole("button", { name: /Go/ })).toHaveAttribute("aria-pressed", "true");
    const text = await screen.findByRole("textbox", { name: "Your answer" });
    // The question arrives after its answer was sent, outside a press: its focus follows the render.
    await waitFor(() => expect(text).toHaveFocus());
    expect(text).toHaveAttribute("placeholder", "e.g. I’m writing the server in Python; my teammate does the client.");
    expect(screen.getByText("2 of 3 · optional")).toBeInTheDocument();
    await userEvent.type(text, "  The parser and the pipes  {Enter}");
    expect(await screen.findByRole("heading", { name: "Alone or in a pair?" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Make my plan" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Skip" }));
    expect(await screen.findByText("You write the shell in C.")).toBeInTheDocument();
    expect(answers()).toEqual([
      ["lang", "Go"],
      ["own_words", "The parser and the pipes"],
      ["team", null],
    ]);
    expect(shell.argsOf("plan_assignment")).toEqual([{ assignmentId: 7 }]);
    const milestones = screen.getByRole("list", { name: "Milestones" });
    expect(
      within(milestones)
        .getAllByRole("listitem")
        .map((item) => item.textContent),
    ).toEqual(["1ParseDone when it parses ls -l", "2Pipes"]);
  });

  it("a choice is sent once: a second pick replaces the first before it goes, and keys wait while one is pending", async () => {
    await open(answering([lang, words]));
    await screen.findByRole("heading", { name: "Which language?" });
    // The moment before a pick is sent passes only when the test says so.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(screen.getByRole("button", { name: /C$/ }));
    act(() => void vi.advanceTimersByTime(CHOICE_SEND_MS - 20));
    fireEvent.click(screen.getByRole("button", { name: /Rust/ }));
    act(() => void vi.advanceTimersByTime(CHOICE_SEND_MS - 20));
    fireEvent.keyDown(window, { key: "1" });
    expect(screen.getByRole("button", { name: "Continue" })).toBeDisabled();
    expect(screen.getByRole("button", { name: /Rust/ })).toHaveAttribute("aria-pressed", "true");
    expect(answers()).toEqual([]);
    act(() => void vi.advanceTimersByTime(20));
    vi.useRealTimers();
    await screen.findByRole("heading", { name: "Your part, in your words?" });
    expect(answers()).toEqual([["lang", "Rust"]]);
  });

  it("Something else: its number selects it and takes the focus to the text, where keys type and Enter sends", async () => {
    await open(answering([lang, words]));
    await screen.findByRole("heading", { name: "Which language?" });
    await userEvent.keyboard("5");
    expect(screen.queryByRole("textbox")).toBeNull();
    await userEvent.keyboard("4");
    expect(screen.getByRole("button", { name: /Something else/ })).toHaveAttribute("aria-pressed", "true");
    const text = screen.getByRole("textbox", { name: "Your answer" });
    await waitFor(() => expect(text).toHaveFocus());
    expect(text).toHaveAttribute("placeholder", "Type your answer");
    expect(screen.getByRole("button", { name: "Continue" })).toBeDisabled();
    await userEvent.type(text, "1 Zig");
    expect(screen.getByRole("button", { name: /Something else/ })).toHaveAttribute("aria-pressed", "true");
    await userEvent.keyboard("{Shift>}{Enter}{/Shift}");
    expect(shell.argsOf("answer_setup")).toEqual([]);
    await userEvent.keyboard("{Enter}");
    await screen.findByRole("heading", { name: "Your part, in your words?" });
    expect(answers()).toEqual([["lang", "1 Zig"]]);
  });

  it("a failing answer stays on the question with its text, and the answer can be sent again", async () => {
    await open(answering([words, team]), {
      answer_setup: { error: { kind: "server", message: "database is locked" } },
    });
    const text = await screen.findByRole("textbox", { name: "Your answer" });
    await userEvent.type(text, "The parser{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("database is locked");
    expect(text).toHaveValue("The parser");
    shell.script("answer_setup", { result: null });
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(await screen.findByRole("heading", { name: "Alone or in a pair?" })).toBeInTheDocument();
  });

  it("a required question of spaces cannot be sent; planning shows a required question left empty", async () => {
    const required: SetupQuestion = { ...words, required: true };
    await open(answering([required, team], { own_words: "  ", team: "Pair" }), {}, true);
    const text = await screen.findByRole("textbox", { name: "Your answer" });
    expect(text).toHaveValue("  ");
    expect(screen.getByRole("button", { name: "Continue" })).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Skip" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(answers()).toEqual([]);

    restore();
    await open(answering([required, team], { own_words: "", team: null }));
    expect(await screen.findAllByRole("alert")).toHaveLength(1);
    expect(screen.getByRole("alert")).toHaveTextContent("I need this one to plan your part.");
    expect(shell.argsOf("plan_assignment")).toEqual([]);
  });

  it("changing starts at the first question with the answers filled in", async () => {
    await open({ ...plan, questions: [lang, team], answers: { lang: "Zig", team: "Pair" } }, {}, true);
    expect(await screen.findByRole("heading", { name: "Which language?" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Something else/ })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("textbox", { name: "Your answer" })).toHaveValue("Zig");
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(await screen.findByRole("button", { name: /Pair/ })).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(await screen.findByRole("heading", { name: "Which language?" })).toBeInTheDocument();
  });

  it("a planned setup shows its plan at once; without a stack Looks right lands on the Plan tab", async () => {
    const store = await open(planned([milestone(1)], { summary: "Essay" }));
    expect(await screen.findByText("Essay")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Looks right" }));
    expect(store.getSnapshot().setupFor).toBeNull();
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 3, assignmentId: 7, tab: "plan" });
    expect(screen.queryByRole("heading", { name: "Where will you write the code?" })).toBeNull();
    // The focus lands on the Assignment screen's heading, not on the page's body.
    await waitFor(() => expect(document.activeElement?.tagName).toBe("H1"));
    expect(document.activeElement?.closest(".app")).not.toBeNull();
  });

  it.each([
    ["1", "make_code_folder", [{ assignmentId: 7, name: null }]],
    ["3", "link_code_folder", []],
  ])("with a stack and no folder, the code step: key %s", async (key, command, sent) => {
    const store = await open(plan, { link_code_folder: { result: "/x" } });
    await userEvent.click(await screen.findByRole("button", { name: "Looks right" }));
    expect(await screen.findByRole("heading", { name: "Where will you write the code?" })).toBeInTheDocument();
    const modelBefore = store.getSnapshot().modelVersion;
    await userEvent.keyboard(key);
    await waitFor(() => expect(store.getSnapshot().setupFor).toBeNull());
    expect(shell.argsOf(command)).toEqual(sent);
    expect(store.getSnapshot().modelVersion).toBeGreaterThan(modelBefore);
    expect(store.getSnapshot().route).toMatchObject({ name: "assignment", assignmentId: 7, tab: "plan" });
  });

  it("picking a folder in the code step links it; a cancelled dialog stays; a failing link shows why", async () => {
    const store = await open(plan, {
      "shell.dialog.open": { result: null },
      link_code_folder: { error: { kind: "bad_request", message: "Pick a folder (not a whole drive)." } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Looks right" }));
    await userEvent.click(await screen.findByRole("button", { name: /Pick a folder I already use/ }));
    await waitFor(() => expect(shell.argsOf("shell.dialog.open")).toHaveLength(1));
    expect(shell.argsOf("shell.dialog.open")[0]).toMatchObject({
      title: "Where do you do the work for this?",
      directory: true,
    });
    expect(screen.getByRole("heading", { name: "Where will you write the code?" })).toBeInTheDocument();
    shell.script("shell.dialog.open", { result: "/" });
    await userEvent.click(screen.getByRole("button", { name: /Pick a folder I already use/ }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Pick a folder (not a whole drive).");
    expect(store.getSnapshot().setupFor).not.toBeNull();
  });

  it("a setup whose assignment already has a folder skips the code step", async () => {
    const store = await open(plan, { code_folder: { result: "/h/code" } });
    await userEvent.click(await screen.findByRole("button", { name: "Looks right" }));
    await waitFor(() => expect(store.getSnapshot().setupFor).toBeNull());
  });

  it("Escape asks to finish later during the questions, a second Escape keeps going, and the plan closes at once", async () => {
    const store = await open(answering([lang, words]));
    await screen.findByRole("heading", { name: "Which language?" });
    await userEvent.keyboard("{Escape}");
    const box = screen.getByRole("alertdialog", { name: "Finish later?" });
    expect(box).toHaveTextContent("Finish later? Your answers are saved — 2 questions left.");
    expect(within(box).getByRole("button", { name: "Keep going" })).toHaveFocus();
    await userEvent.keyboard("2");
    expect(shell.argsOf("answer_setup")).toEqual([]);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await userEvent.click(within(await takeover()).getByRole("button", { name: "Close" }));
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Finish later" }));
    expect(store.getSnapshot().setupFor).toBeNull();
    expect(store.getSnapshot().route).toEqual({ name: "home" });
  });

  it("Keep going gives the focus back to the answer being typed, with the caret at its end", async () => {
    await open(answering([lang, words, team], { lang: "C" }));
    const field = await screen.findByRole<HTMLTextAreaElement>("textbox", { name: "Your answer" });
    await waitFor(() => expect(field).toHaveFocus());
    await userEvent.keyboard("Partner does the graphs");
    await userEvent.keyboard("{Escape}");
    expect(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Keep going" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await waitFor(() => expect(field).toHaveFocus());
    expect([field.selectionStart, field.selectionEnd]).toEqual([23, 23]);
    await userEvent.keyboard(" and the tables");
    expect(field).toHaveValue("Partner does the graphs and the tables");
  });

  it("a kept answer comes back with the caret at its end", async () => {
    const store = await open(answering([lang, words, team], { lang: "C" }));
    const field = await screen.findByRole("textbox", { name: "Your answer" });
    await waitFor(() => expect(field).toHaveFocus());
    await userEvent.keyboard("I work alone on this one.");
    await userEvent.keyboard("{Escape}");
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Finish later" }));
    act(() => store.openSetup(3, 7, false));
    const again = await screen.findByRole<HTMLTextAreaElement>("textbox", { name: "Your answer" });
    await waitFor(() => expect(again).toHaveFocus());
    expect([again.selectionStart, again.selectionEnd]).toEqual([25, 25]);
    await userEvent.keyboard(" Also");
    expect(again).toHaveValue("I work alone on this one. Also");
  });

  it.each([
    ["a text question", [lang, words, team], false],
    ["Something else", [lang, team], true],
  ])("Finish later keeps the answer typed for %s, and it is there on finishing setup", async (_, questions, other) => {
    const store = await open(answering(questions, { lang: "C" }));
    await screen.findByRole("heading", { name: questions[1].text });
    if (other) await userEvent.keyboard("3");
    const field = await screen.findByRole("textbox", { name: "Your answer" });
    await waitFor(() => expect(field).toHaveFocus());
    await userEvent.type(field, "Mostly the pipes");
    await userEvent.keyboard("{Escape}");
    const box = screen.getByRole("alertdialog", { name: "Finish later?" });
    expect(box).toHaveTextContent(`Finish later? Your answers are saved — ${questions.length - 1} question`);
    await userEvent.click(within(box).getByRole("button", { name: "Finish later" }));
    expect(store.getSnapshot().setupFor).toBeNull();
    act(() => store.openSetup(3, 7, false));
    await screen.findByRole("heading", { name: questions[1].text });
    expect(await screen.findByRole("textbox", { name: "Your answer" })).toHaveValue("Mostly the pipes");
    expect(shell.argsOf("answer_setup")).toEqual([]);
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(answers()).toEqual([[questions[1].id, "Mostly the pipes"]]));
  });

  it("closed while the last answer is on its way, the takeover plans nothing", async () => {
    let arrive!: () => void;
    const store = await open(answering([team]), {
      answer_setup: { run: () => new Promise((done) => (arrive = () => done(null))) },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Skip" }));
    await userEvent.keyboard("{Escape}");
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Finish later" }));
    expect(store.getSnapshot().setupFor).toBeNull();
    await act(async () => arrive());
    expect(shell.argsOf("answer_setup")).toEqual([{ assignmentId: 7, questionId: "team", answer: null }]);
    expect(shell.argsOf("plan_assignment")).toEqual([]);
  });

  it.each([
    ["reading", { course_model: { result: courseModel({ assignments: [modelAssignment(7, "Shell lab")] }) } }],
    ["asking", {}],
  ])("closed while %s, the takeover asks and plans nothing more", async (phase, script: Record<string, Reply>) => {
    let arrive!: () => void;
    // Every question was answered before, so the start would go straight on to planning.
    const held = (reply: unknown) => ({ run: () => new Promise((done) => (arrive = () => done(reply))) });
    const store = await open(answering([team], { team: "Pair" }), {
      ...script,
      read_course: held(null),
      start_assignment_setup: phase === "asking" ? held(answering([team], { team: "Pair" })) : { result: null },
    });
    expect(await screen.findByText(phase === "reading" ? "Reading the assignment…" : "Working out what to ask you…"));
    await userEvent.keyboard("{Escape}");
    await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Finish later" }));
    expect(store.getSnapshot().setupFor).toBeNull();
    await act(async () => arrive());
    await act(async () => {});
    expect(shell.argsOf("start_assignment_setup")).toHaveLength(phase === "asking" ? 1 : 0);
    expect(shell.argsOf("plan_assignment")).toEqual([]);
  });

  it("picking a listed choice keeps the Something else text until the answer is sent", async () => {
    await open(answering([lang, words]), {
      answer_setup: { error: { kind: "server", message: "database is locked" } },
    });
    await screen.findByRole("heading", { name: "Which language?" });
    await userEvent.keyboard("4");
    await userEvent.type(screen.getByRole("textbox", { name: "Your answer" }), "Zig");
    await userEvent.click(screen.getByRole("button", { name: /Rust/ }));
    expect(await screen.findByRole("alert")).toHaveTextContent("database is locked");
    expect(answers()).toEqual([["lang", "Rust"]]);
    await userEvent.click(screen.getByRole("button", { name: /Something else/ }));
    expect(screen.getByRole("textbox", { name: "Your answer" })).toHaveValue("Zig");
  });

  it("skipping the last optional question plans at once, and Escape then closes", async () => {
    const store = await open(answering([team]));
    await userEvent.click(await screen.findByRole("button", { name: "Skip" }));
    expect(await screen.findByText("You write the shell in C.")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(store.getSnapshot().setupFor).toBeNull();
  });

  it("a failing plan is an error with Try again, which plans again", async () => {
    await open(answering([team], { team: "Pair" }), {
      plan_assignment: { error: { kind: "invalid_output", message: "The plan didn't fit. Try again." } },
    });
    expect(await screen.findByRole("heading", { name: "That didn’t work" })).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent("The plan didn't fit. Try again.");
    shell.script("plan_assignment", { result: plan });
    await userEvent.click(within(await takeover()).getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("You write the shell in C.")).toBeInTheDocument();
    expect(shell.argsOf("plan_assignment")).toHaveLength(2);
  });

  it("an assignment not read yet is read first; a failed reading does not stop the setup", async () => {
    let finish!: () => void;
    await open(answering([team]), {
      course_model: { result: courseModel({ assignments: [modelAssignment(7, "Shell lab", { folder: "Lab 1" })] }) },
      read_course: {
        run: () =>
          new Promise((_, reject) => (finish = () => reject({ kind: "not_found", message: "No syllabus found." }))),
      },
    });
    expect(await screen.findByText("Reading the assignment…")).toBeInTheDocument();
    expect(shell.argsOf("read_course")).toEqual([{ courseId: 3, force: false }]);
    act(() => finish());
    expect(await screen.findByRole("heading", { name: "Alone or in a pair?" })).toBeInTheDocument();
  });

  it("a start that fails is an error; closing then needs no confirmation", async () => {
    const store = await open(answering([]), {
      start_assignment_setup: { error: { kind: "auth", message: "Sign in again." } },
    });
    expect(await screen.findByText("Sign in again.")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(store.getSnapshot().setupFor).toBeNull();
  });
});
