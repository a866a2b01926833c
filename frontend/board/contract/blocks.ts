import { z } from "zod";

// The board's block format: what the AI component writes into a board item or a lesson.
// Lengths are string lengths in UTF-16 code units, as the page counts them (zod's own
// min and max count code points, so they are not used for text).

const text = (min: number, max: number) =>
  z.string().refine((value) => value.length >= min && value.length <= max, {
    message: `Expected a text of ${min} to ${max} characters`,
  });
const optionalText = (max: number) => text(0, max).optional();

export const chalkColourSchema = z.enum(["text", "now", "label", "fix", "ok"]);
export const blockIdSchema = text(1, 64);

const absoluteUrl = text(0, 500).refine(
  (value: string) => {
    try {
      new URL(value);
      return true;
    } catch {
      return false;
    }
  },
  { message: "Not an absolute URL" },
);

export const explanationBlockSchema = z.object({
  type: z.literal("explanation"),
  id: blockIdSchema,
  title: optionalText(120),
  body: text(1, 6000),
});

export const mathStepSchema = z.object({
  latex: text(1, 600),
  note: optionalText(200),
  highlight: z.boolean().optional(),
});

export const mathBlockSchema = z.object({
  type: z.literal("math"),
  id: blockIdSchema,
  title: optionalText(120),
  steps: z.array(mathStepSchema).min(1).max(20),
});

export const curveSchema = z.object({
  expr: text(1, 200),
  label: optionalText(40),
  color: chalkColourSchema.optional(),
});

export const shadeSchema = z.object({
  expr: text(1, 200),
  from: z.number(),
  to: z.number(),
  label: optionalText(40),
  color: chalkColourSchema.optional(),
});

export const plotPointSchema = z.object({
  x: z.number(),
  y: z.number(),
  label: optionalText(40),
});

export const plotSchema = z.object({
  x: z.tuple([z.number(), z.number()]),
  y: z.tuple([z.number(), z.number()]).optional(),
  curves: z.array(curveSchema).min(1).max(4),
  shade: shadeSchema.optional(),
  points: z.array(plotPointSchema).max(8).optional(),
  xLabel: optionalText(20),
  yLabel: optionalText(20),
});

const diagramCommon = {
  type: z.literal("diagram"),
  id: blockIdSchema,
  title: optionalText(120),
  caption: optionalText(300),
};

export const plotDiagramSchema = z.object({ ...diagramCommon, kind: z.literal("plot"), plot: plotSchema });
export const mermaidDiagramSchema = z.object({ ...diagramCommon, kind: z.literal("mermaid"), source: text(1, 4000) });
export const svgDiagramSchema = z.object({ ...diagramCommon, kind: z.literal("svg"), svg: text(1, 40000) });

export const diagramBlockSchema = z.discriminatedUnion("kind", [
  plotDiagramSchema,
  mermaidDiagramSchema,
  svgDiagramSchema,
]);

export const quizChoiceSchema = z.object({
  id: text(1, 4),
  text: text(1, 500),
});

export const quizBlockSchema = z.object({
  type: z.literal("quiz"),
  id: blockIdSchema,
  mode: z.enum(["check", "practice"]),
  question: text(1, 1500),
  choices: z.array(quizChoiceSchema).min(2).max(6),
  answer: text(1, 4),
  lookAgain: text(1, 600),
  explanation: text(1, 1500).optional(),
});

export const flashcardBlockSchema = z.object({
  type: z.literal("flashcard"),
  id: blockIdSchema,
  front: text(1, 600),
  back: text(1, 800),
  source: optionalText(120),
});

export const exerciseLanguageSchema = z.enum([
  "python",
  "javascript",
  "typescript",
  "java",
  "c",
  "cpp",
  "sql",
  "math",
  "text",
]);

export const exerciseBlockSchema = z.object({
  type: z.literal("exercise"),
  id: blockIdSchema,
  title: text(1, 120),
  prompt: text(1, 3000),
  language: exerciseLanguageSchema,
  starter: optionalText(4000),
  checks: z.array(text(1, 160)).min(1).max(8),
});

export const hintBlockSchema = z.object({
  type: z.literal("hint"),
  id: blockIdSchema,
  steps: z.array(text(1, 600)).min(1).max(3),
});

export const sourceKindSchema = z.enum(["book", "web", "course", "video", "paper"]);

export const sourceBlockSchema = z.object({
  type: z.literal("source"),
  id: blockIdSchema,
  kind: sourceKindSchema,
  title: text(1, 200),
  citation: text(1, 300),
  url: absoluteUrl.optional(),
  quote: optionalText(300),
});

export const noteBlockSchema = z.object({
  type: z.literal("note"),
  id: blockIdSchema,
  tone: z.enum(["fix", "praise"]),
  file: text(1, 200),
  line: z.int().min(1).optional(),
  text: text(1, 300),
});

export const blockSchema = z.discriminatedUnion("type", [
  explanationBlockSchema,
  mathBlockSchema,
  diagramBlockSchema,
  quizBlockSchema,
  flashcardBlockSchema,
  exerciseBlockSchema,
  hintBlockSchema,
  sourceBlockSchema,
  noteBlockSchema,
]);

export const lessonDocumentSchema = z.object({
  id: text(1, 64),
  title: text(1, 120),
  course: optionalText(60),
  part: z.object({ n: z.int().min(1), of: z.int().min(1) }).optional(),
  blocks: z.array(blockSchema).min(1).max(40),
});

export type ChalkColour = z.infer<typeof chalkColourSchema>;
export type ExplanationBlock = z.infer<typeof explanationBlockSchema>;
export type MathStep = z.infer<typeof mathStepSchema>;
export type MathBlock = z.infer<typeof mathBlockSchema>;
export type Curve = z.infer<typeof curveSchema>;
export type Shade = z.infer<typeof shadeSchema>;
export type PlotPoint = z.infer<typeof plotPointSchema>;
export type PlotSpec = z.infer<typeof plotSchema>;
export type DiagramBlock = z.infer<typeof diagramBlockSchema>;
export type QuizChoice = z.infer<typeof quizChoiceSchema>;
export type QuizBlock = z.infer<typeof quizBlockSchema>;
export type FlashcardBlock = z.infer<typeof flashcardBlockSchema>;
export type ExerciseLanguage = z.infer<typeof exerciseLanguageSchema>;
export type ExerciseBlock = z.infer<typeof exerciseBlockSchema>;
export type HintBlock = z.infer<typeof hintBlockSchema>;
export type SourceKind = z.infer<typeof sourceKindSchema>;
export type SourceBlock = z.infer<typeof sourceBlockSchema>;
export type NoteBlock = z.infer<typeof noteBlockSchema>;
export type Block = z.infer<typeof blockSchema>;
export type BlockType = Block["type"];
export type LessonDocument = z.infer<typeof lessonDocumentSchema>;
