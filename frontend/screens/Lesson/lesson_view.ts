// What the Lesson screen reads of a lesson document, which the AI component wrote and the
// system stored unchecked: the title, the part and the blocks. No React here.
import { plural } from "../../ui";

export interface LessonPart {
  n: number;
  of: number;
}

export interface LessonView {
  title: string;
  part: LessonPart | null;
  /** Drawn by the board column, which checks each block. */
  blocks: unknown;
}

const positiveWhole = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 1;

/** The title ("" when it is not a text), the part (null unless both numbers are whole and positive) and the blocks. */
export function lessonView(document: unknown): LessonView {
  const fields = typeof document === "object" && document !== null ? (document as Record<string, unknown>) : {};
  const part = typeof fields.part === "object" && fields.part !== null ? (fields.part as Record<string, unknown>) : {};
  return {
    title: typeof fields.title === "string" ? fields.title : "",
    part: positiveWhole(part.n) && positiveWhole(part.of) ? { n: part.n, of: part.of } : null,
    blocks: fields.blocks,
  };
}

/** The strip's caption once the student has done something in the lesson's blocks. */
export function didCaption(count: number): string {
  return `${plural(count, "thing")} you did · saved once the ardel can learn from them`;
}
