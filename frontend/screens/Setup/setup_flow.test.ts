import { describe, expect, it } from "vitest";
import type { SetupQuestion, SetupState } from "../../api";
import { doneWhenTail, firstMissing, firstToShow, leftToAsk, OTHER_ANSWER, prefill, questionValue } from "./setup_flow";

const choice: SetupQuestion = {
  id: "lang",
  text: "Which language?",
  kind: "choice",
  choices: ["C", "Go"],
  required: true,
};
const free: SetupQuestion = { id: "own_words", text: "In your words?", kind: "text", choices: [], required: false };

const state = (answers: SetupState["answers"]): SetupState => ({
  assignmentId: 1,
  status: "answering",
  questions: [choice, free],
  answers,
  scope: null,
  milestones: [],
});

describe("the setup's questions", () => {
  it.each<[SetupQuestion, string | null | undefined, { selected: string | null; text: string }]>([
    [choice, "Go", { selected: "Go", text: "" }],
    [choice, "Rust", { selected: OTHER_ANSWER, text: "Rust" }],
    [choice, null, { selected: null, text: "" }],
    [free, "mine", { selected: null, text: "mine" }],
    [free, undefined, { selected: null, text: "" }],
  ])("%o answered %j starts as %j", (question, answer, start) => {
    expect(prefill(question, answer)).toEqual(start);
  });

  it("the value is the choice, or the trimmed text for a text or Something else", () => {
    expect(questionValue(choice, "C", "x")).toBe("C");
    expect(questionValue(choice, OTHER_ANSWER, "  Rust ")).toBe("Rust");
    expect(questionValue(choice, null, "")).toBe("");
    expect(questionValue(free, null, "   ")).toBe("");
  });

  it("which question comes first, what is missing and what is left", () => {
    expect(firstToShow(state({ lang: "C" }), false)).toBe(1);
    expect(firstToShow(state({ lang: "C", own_words: null }), false)).toBe(-1);
    expect(firstToShow(state({ lang: "C", own_words: null }), true)).toBe(0);
    expect(firstMissing(state({ lang: "  ", own_words: null }))).toBe(0);
    expect(firstMissing(state({ lang: "C" }))).toBe(-1);
    expect(leftToAsk(state({ own_words: null }))).toBe(1);
  });

  it.each([
    ["It runs on the lab machine", "it runs on the lab machine"],
    ["API answers 200", "API answers 200"],
    ["tests pass", "tests pass"],
    ["", ""],
  ])("Done when %j reads %j", (text, tail) => {
    expect(doneWhenTail(text)).toBe(tail);
  });
});
