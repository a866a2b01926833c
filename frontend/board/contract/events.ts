// What the student did with a block, as the block reports it to its screen.
// The objects are built here so their keys always come in the same order. They are type
// aliases, not interfaces, so they fit any record type of string keys.

export type Rating = "again" | "hard" | "good" | "easy";

export type AnswerEvent = {
  type: "answer";
  blockId: string;
  choice: string;
  correct: boolean;
};
export type FlipEvent = {
  type: "flip";
  blockId: string;
};
export type RateEvent = {
  type: "rate";
  blockId: string;
  rating: Rating;
};
export type HintEvent = {
  type: "hint";
  blockId: string;
  step: number;
};
export type OpenSourceEvent = {
  type: "open-source";
  blockId: string;
};
export type BlockEvent = AnswerEvent | FlipEvent | RateEvent | HintEvent | OpenSourceEvent;

export const answerEvent = (blockId: string, choice: string, correct: boolean): AnswerEvent => ({
  type: "answer",
  blockId,
  choice,
  correct,
});
export const flipEvent = (blockId: string): FlipEvent => ({ type: "flip", blockId });
export const rateEvent = (blockId: string, rating: Rating): RateEvent => ({ type: "rate", blockId, rating });
export const hintEvent = (blockId: string, step: number): HintEvent => ({ type: "hint", blockId, step });
export const openSourceEvent = (blockId: string): OpenSourceEvent => ({ type: "open-source", blockId });
