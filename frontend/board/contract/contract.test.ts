import { describe, expect, it } from "vitest";
import { answerEvent, blockSchema, flipEvent, hintEvent, lessonDocumentSchema, openSourceEvent, rateEvent } from ".";
import { itemKeyOf } from "../../api";
import { sampleBlocks } from "./sample_blocks";

type Sample = keyof typeof sampleBlocks;
const DELETE = Symbol("delete");

/** The sample block with one field (a dotted path, numbers index lists) set or deleted. */
function changed(sample: Sample, path: string, value: unknown): unknown {
  const block = structuredClone(sampleBlocks[sample]) as Record<string, unknown>;
  const keys = path.split(".");
  let at: Record<string, unknown> = block;
  for (const key of keys.slice(0, -1)) at = at[key] as Record<string, unknown>;
  const last = keys[keys.length - 1];
  if (value === DELETE) Reflect.deleteProperty(at, last);
  else at[last] = value;
  return block;
}
const chars = (n: number) => "a".repeat(n);

describe("the block schemas", () => {
  it.each(Object.keys(sampleBlocks) as Sample[])("accept the sample %s block", (sample) => {
    expect(blockSchema.safeParse(sampleBlocks[sample]).success).toBe(true);
  });

  it.each<[Sample, string, unknown]>([
    ["explanation", "title", DELETE],
    ["explanation", "title", ""],
    ["explanation", "title", chars(120)],
    ["explanation", "body", chars(6000)],
    ["explanation", "id", chars(64)],
    ["explanation", "body", "é".repeat(6000)],
    ["math", "steps", Array.from({ length: 20 }, () => ({ latex: "x" }))],
    ["math", "steps.0.note", chars(200)],
    ["math", "steps.0.latex", chars(600)],
    ["plot", "plot.y", [-2, 2]],
    ["plot", "plot.curves", Array.from({ length: 4 }, () => ({ expr: "x" }))],
    ["plot", "plot.points", Array.from({ length: 8 }, () => ({ x: 0, y: 0 }))],
    ["plot", "plot.shade", DELETE],
    ["plot", "plot.xLabel", chars(20)],
    ["plot", "caption", chars(300)],
    ["mermaid", "source", chars(4000)],
    ["svg", "svg", chars(40000)],
    ["quiz", "mode", "practice"],
    ["quiz", "explanation", DELETE],
    [
      "quiz",
      "choices",
      [
        { id: "A", text: "x" },
        { id: "BBBB", text: chars(500) },
      ],
    ],
    ["flashcard", "source", ""],
    ["flashcard", "back", chars(800)],
    ["exercise", "language", "math"],
    ["exercise", "starter", DELETE],
    ["exercise", "checks", Array.from({ length: 8 }, () => chars(160))],
    ["hint", "steps", ["one"]],
    ["source", "url", DELETE],
    ["source", "url", "mailto:someone@example.org"],
    ["source", "quote", ""],
    ["note", "line", DELETE],
    ["note", "line", 1],
    ["note", "tone", "praise"],
  ])("accept %s with %s = %j", (sample, path, value) => {
    expect(blockSchema.safeParse(changed(sample, path, value)).success).toBe(true);
  });

  it.each<[Sample, string, unknown]>([
    ["explanation", "type", "essay"],
    ["explanation", "id", ""],
    ["explanation", "id", chars(65)],
    ["explanation", "id", DELETE],
    ["explanation", "title", chars(121)],
    ["explanation", "body", ""],
    ["explanation", "body", chars(6001)],
    ["explanation", "body", "😀".repeat(3001)],
    ["math", "steps", []],
    ["math", "steps", Array.from({ length: 21 }, () => ({ latex: "x" }))],
    ["math", "steps.0.latex", ""],
    ["math", "steps.0.note", chars(201)],
    ["math", "steps.0.highlight", "yes"],
    ["plot", "kind", "chart"],
    ["plot", "plot.x", [0]],
    ["plot", "plot.x", [0, 1, 2]],
    ["plot", "plot.x", [0, "1"]],
    ["plot", "plot.y", [1]],
    ["plot", "plot.curves", []],
    ["plot", "plot.curves", Array.from({ length: 5 }, () => ({ expr: "x" }))],
    ["plot", "plot.curves.0.expr", ""],
    ["plot", "plot.curves.0.expr", chars(201)],
    ["plot", "plot.curves.0.color", "red"],
    ["plot", "plot.curves.0.label", chars(41)],
    ["plot", "plot.shade.from", DELETE],
    ["plot", "plot.points", Array.from({ length: 9 }, () => ({ x: 0, y: 0 }))],
    ["plot", "plot.yLabel", chars(21)],
    ["plot", "plot", DELETE],
    ["plot", "caption", chars(301)],
    ["mermaid", "source", ""],
    ["mermaid", "source", chars(4001)],
    ["svg", "svg", chars(40001)],
    ["svg", "svg", DELETE],
    ["quiz", "mode", "exam"],
    ["quiz", "question", ""],
    ["quiz", "choices", [{ id: "A", text: "x" }]],
    ["quiz", "choices", Array.from({ length: 7 }, (_, i) => ({ id: String(i), text: "x" }))],
    ["quiz", "choices.0.id", "ABCDE"],
    ["quiz", "choices.0.text", chars(501)],
    ["quiz", "answer", ""],
    ["quiz", "lookAgain", DELETE],
    ["quiz", "explanation", ""],
    ["flashcard", "front", chars(601)],
    ["flashcard", "back", ""],
    ["flashcard", "source", chars(121)],
    ["exercise", "title", ""],
    ["exercise", "title", DELETE],
    ["exercise", "language", "rust"],
    ["exercise", "starter", chars(4001)],
    ["exercise", "checks", []],
    ["exercise", "checks", [chars(161)]],
    ["exercise", "checks", Array.from({ length: 9 }, () => "x")],
    ["hint", "steps", []],
    ["hint", "steps", ["a", "b", "c", "d"]],
    ["hint", "steps", [""]],
    ["source", "kind", "podcast"],
    ["source", "citation", ""],
    ["source", "url", "khanacademy.org/math"],
    ["source", "url", ""],
    ["source", "url", `https://example.org/${chars(481)}`],
    ["source", "quote", chars(301)],
    ["note", "tone", "warning"],
    ["note", "line", 0],
    ["note", "line", 2.5],
    ["note", "text", chars(301)],
    ["note", "file", ""],
  ])("refuse %s with %s = %j", (sample, path, value) => {
    expect(blockSchema.safeParse(changed(sample, path, value)).success).toBe(false);
  });

  it.each([[null], ["text"], [[]], [{}], [{ type: "diagram", id: "d", kind: "plot" }]])("refuse %j", (value) => {
    expect(blockSchema.safeParse(value).success).toBe(false);
  });
});

describe("the lesson document schema", () => {
  const blocks = (n: number) => Array.from({ length: n }, (_, i) => ({ ...sampleBlocks.explanation, id: `e${i}` }));
  const lesson = (fields: Record<string, unknown>) => ({ id: "l1", title: "Slopes", blocks: blocks(3), ...fields });

  it.each<[string, Record<string, unknown>]>([
    ["one block", { blocks: blocks(1) }],
    ["40 blocks", { blocks: blocks(40) }],
    ["a course and a part", { course: chars(60), part: { n: 2, of: 3 } }],
    ["every block type", { blocks: Object.values(sampleBlocks) }],
    ["a title of 120", { title: chars(120) }],
  ])("accepts %s", (_, fields) => {
    expect(lessonDocumentSchema.safeParse(lesson(fields)).success).toBe(true);
  });

  it.each<[string, Record<string, unknown>]>([
    ["no blocks", { blocks: [] }],
    ["41 blocks", { blocks: blocks(41) }],
    ["a block outside the contract", { blocks: [...blocks(2), { type: "video", id: "v1" }] }],
    ["an empty title", { title: "" }],
    ["a title of 121", { title: chars(121) }],
    ["an id of 65", { id: chars(65) }],
    ["a course of 61", { course: chars(61) }],
    ["part 0", { part: { n: 0, of: 3 } }],
    ["a part without of", { part: { n: 1 } }],
    ["a fractional part", { part: { n: 1.5, of: 3 } }],
  ])("refuses %s", (_, fields) => {
    expect(lessonDocumentSchema.safeParse(lesson(fields)).success).toBe(false);
  });
});

describe("block ids and events", () => {
  it.each([
    ["s12-3-q1", "s12-3"],
    ["s12-10-f2", "s12-10"],
    ["s7-0-e1", "s7-0"],
    ["lone", null],
  ])("the block %s belongs to the item %s", (blockId, key) => {
    expect(itemKeyOf(blockId)).toBe(key);
  });

  it.each([
    [answerEvent("b", "A", false), ["type", "blockId", "choice", "correct"]],
    [flipEvent("b"), ["type", "blockId"]],
    [rateEvent("b", "easy"), ["type", "blockId", "rating"]],
    [hintEvent("b", 2), ["type", "blockId", "step"]],
    [openSourceEvent("b"), ["type", "blockId"]],
  ])("%j carries exactly its keys in order", (event, keys) => {
    expect(Object.keys(event)).toEqual(keys);
  });
});
