import { describe, expect, it } from "vitest";
import type { BoardItem } from "../../api";
import { handoffOf, keepSettledItems, latestDirectorItem, sameJson, workCheckOf, wrapUpOf } from "./board_items";
import { item, said, sessionView, student } from "./session_fixtures";
import { workingSteps } from "./student_message";

const exercise = (language: string) => ({
  type: "exercise",
  id: "s7-1-x1",
  title: "Do it",
  prompt: "Go",
  language,
  checks: ["ok"],
});

describe("handoffOf", () => {
  it.each<[string, BoardItem, "code" | "document" | null]>([
    ["handoff none", item("s7-1", { handoff: "none", say: "Write a function that parses a file." }), null],
    ["handoff document", item("s7-1", { handoff: "document" }), "document"],
    ["any other handoff is code", item("s7-1", { handoff: "editor" }), "code"],
    ["workInEditor true", item("s7-1", { workInEditor: true }), "code"],
    [
      "workInEditor false before a python exercise",
      item("s7-1", { workInEditor: false, blocks: [exercise("python")] }),
      null,
    ],
    ["a python exercise", item("s7-1", { blocks: [exercise("python")] }), "code"],
    ["a maths exercise", item("s7-1", { blocks: [exercise("math")] }), null],
    ["a text exercise", item("s7-1", { blocks: [exercise("text")] }), null],
    ["say: write a function", said("s7-1", "Now write a function that parses a file."), "code"],
    ["say: build … .py", said("s7-1", "Build the parser in parse.py"), "code"],
    ["say: the code word after a full stop", said("s7-1", "Write it down. Then the code"), null],
    ["say: the code word on the next line", said("s7-1", "Write it\ncode"), null],
    ["say: revise the introduction of an essay", said("s7-1", "Revise the introduction of your essay."), "document"],
    ["say: draft a paragraph", said("s7-1", "DRAFT one short paragraph on it"), "document"],
    ["say: nothing to hand over", said("s7-1", "Let's look at slopes."), null],
    ["say: too far apart", said("s7-1", `Write ${"a".repeat(101)} code`), null],
    ["a wrap-up", said("s7-1", "Write a function", { wrapUp: true }), null],
    ["a milestone card", said("s7-1", "Write a function", { milestone: { done: "A", next: null } }), null],
  ])("%s", (_, board, expected) => {
    expect(handoffOf(board, true)).toBe(expected);
  });

  it("hands nothing over outside an assignment session", () => {
    expect(handoffOf(item("s7-1", { handoff: "document" }), false)).toBeNull();
  });
});

describe("the board's items", () => {
  it("the latest director item is the last one that is neither the student's nor a check", () => {
    const items = [
      said("s7-0", "Hi"),
      said("s7-1", "Next"),
      student("s7-2", "ok"),
      item("s7-3", { check: { reviewed: false } }),
    ];
    expect(latestDirectorItem(items)?.key).toBe("s7-1");
    expect(latestDirectorItem([student("s7-0", "hi")])).toBeNull();
  });

  it("a fresh view keeps the items that did not change as the very objects on screen", () => {
    const before = sessionView({ items: [said("s7-0", "Hi"), said("s7-1", "Next")] });
    const fresh = sessionView({ items: [said("s7-0", "Hi"), said("s7-1", "Changed"), said("s7-2", "New")] });
    const kept = keepSettledItems(before, fresh);
    expect(kept.items[0]).toBe(before.items[0]);
    expect(kept.items[1]).toBe(fresh.items[1]);
    expect(kept.items[2]).toBe(fresh.items[2]);
  });

  it("an item changed deep inside its blocks or photos is drawn again", () => {
    const block = (text: string) => [{ type: "text", id: "b1", body: { text, marks: [1, 2] } }];
    const before = sessionView({
      items: [item("s7-0", { blocks: block("a") }), student("s7-1", "hi", ["data:1"]), item("s7-2")],
    });
    const fresh = sessionView({
      items: [item("s7-0", { blocks: block("b") }), student("s7-1", "hi", ["data:2"]), item("s7-2", { createdAt: 5 })],
    });
    const kept = keepSettledItems(before, fresh);
    kept.items.forEach((each, at) => expect(each).toBe(fresh.items[at]));
    const same = keepSettledItems(before, structuredClone(before));
    same.items.forEach((each, at) => expect(each).toBe(before.items[at]));
  });

  it.each<[string, unknown, unknown, boolean]>([
    ["members in another order", { a: 1, b: [1, { c: null }] }, { b: [1, { c: null }], a: 1 }, true],
    ["a member more", { a: 1 }, { a: 1, b: 2 }, false],
    ["a member fewer", { a: 1, b: 2 }, { a: 1 }, false],
    ["a member renamed", { a: 1 }, { b: 1 }, false],
    ["a list and an object", [1], { 0: 1 }, false],
    ["lists of other lengths", [1, 2], [1], false],
    ["null and an object", null, {}, false],
    ["a number and its text", 1, "1", false],
  ])("sameJson: %s", (_, a, b, same) => {
    expect(sameJson(a, b)).toBe(same);
    expect(sameJson(b, a)).toBe(same);
  });

  it("a work check of another shape keeps only what it can read", () => {
    expect(
      workCheckOf({
        reviewed: true,
        changed: [{ path: "a.py", lines: 2 }, { lines: 3 }, "x"],
        notes: [{ id: 1 }, null],
      }),
    ).toEqual({
      reviewed: true,
      changed: [{ path: "a.py", lines: 2 }],
      notes: [],
    });
    expect(workCheckOf("nothing")).toBeNull();
  });

  it.each<[string, unknown]>([
    ["without did or nextTime", { minutes: 3, moves: 2, checks: 0, checksRight: 0, cardsAdded: 0 }],
    ["with both null", { minutes: 3, moves: 2, checks: 0, checksRight: 0, cardsAdded: 0, did: null, nextTime: null }],
    [
      "with did not a list",
      { minutes: 3, moves: 2, checks: 0, checksRight: 0, cardsAdded: 0, did: "read", nextTime: " " },
    ],
  ])("a summary %s wraps up with no list and no next-time line", (_, summary) => {
    expect(wrapUpOf(summary)).toMatchObject({ minutes: 3, did: [], nextTime: null });
  });
});

describe("working steps", () => {
  it.each<[string, string, string[] | null]>([
    ["two numbered steps", "My working for Q2:\n1. 2x + 3 = 7\n2. x = 2", ["2x + 3 = 7", "x = 2"]],
    ["any case", "MY WORKING:\n1. x = 1", ["x = 1"]],
    ["a further unnumbered line", "My working for Q2:\n1. 2x + 3 = 7\n2. x = 2\nIs that right?", null],
    ["no steps", "My working", null],
    ["another first line", "Here is\n1. x = 1", null],
  ])("%s", (_, text, steps) => {
    expect(workingSteps(text)?.steps.map((each) => each.step) ?? null).toEqual(steps);
  });
});
