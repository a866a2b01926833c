// The setup takeover's rules over the setup as the program keeps it. No React here.
import type { SetupQuestion, SetupState } from "../../api";

/** The selection value of "Something else"; never sent (the typed text is). */
export const OTHER_ANSWER = "__other";

export type Phase = "reading" | "asking" | "planning" | "question" | "plan" | "code" | "error";

export const busyTitles = {
  reading: "Reading the assignment…",
  asking: "Working out what to ask you…",
  planning: "Planning your milestones…",
} as const;

export const codeFolderChoices = [
  "Make a code folder in this assignment",
  "Pick a folder I already use",
  "Not now",
] as const;

export const NEED_THIS_ONE = "I need this one to plan your part.";

const choicesOf = (question: SetupQuestion) => question.choices ?? [];

/** A question counts as asked once its id is a key of the answers (a skipped one too). */
export function asked(setup: SetupState, question: SetupQuestion): boolean {
  return Object.prototype.hasOwnProperty.call(setup.answers, question.id);
}

/** What a question shows: the selected choice (or none) and the typed text. */
export interface Prefill {
  selected: string | null;
  text: string;
}

/** The selection and text a question starts with, from its stored answer. */
export function prefill(question: SetupQuestion, answer: string | null | undefined): Prefill {
  if (question.kind === "choice" && answer) {
    if (choicesOf(question).includes(answer)) return { selected: answer, text: "" };
    return { selected: OTHER_ANSWER, text: answer };
  }
  return { selected: null, text: answer ?? "" };
}

/** What would be sent for the question as it stands ("" for nothing). */
export function questionValue(question: SetupQuestion, selected: string | null, text: string): string {
  if (question.kind === "choice" && selected !== OTHER_ANSWER) return selected ?? "";
  return text.trim();
}

/** The first question to show on opening: the first when changing, else the first not yet asked; -1 for none. */
export function firstToShow(setup: SetupState, change: boolean): number {
  if (change) return setup.questions.length > 0 ? 0 : -1;
  return setup.questions.findIndex((question) => !asked(setup, question));
}

/** The first required question without an answer, or -1. */
export function firstMissing(setup: SetupState): number {
  return setup.questions.findIndex((question) => question.required && (setup.answers[question.id] ?? "").trim() === "");
}

/** How many questions are not asked yet. */
export function leftToAsk(setup: SetupState): number {
  return setup.questions.filter((question) => !asked(setup, question)).length;
}

/** A "Done when" text as it reads after those words: a capital followed by a small letter goes to lower case. */
export function doneWhenTail(text: string): string {
  return /^\p{Lu}\p{Ll}/u.test(text) ? text[0].toLowerCase() + text.slice(1) : text;
}

/** Whether the plan says the student builds software: its scope has a stack. */
export function buildsSoftware(setup: SetupState | null): boolean {
  const stack = setup?.scope?.stack;
  return typeof stack === "string" && stack.trim() !== "";
}
