import { describe, expect, it } from "vitest";
import { inlineMarks, richBlocks, splitMath } from "./rich_text";

describe("maths in text", () => {
  it.each([
    [
      "$x^2$ costs \\$5",
      [
        { kind: "math", value: "x^2" },
        { kind: "text", value: " costs $5" },
      ],
    ],
    ["only one $ here", [{ kind: "text", value: "only one $ here" }]],
    [
      "a $$ \\int x $$ b",
      [
        { kind: "text", value: "a " },
        { kind: "display", value: "\\int x" },
        { kind: "text", value: " b" },
      ],
    ],
    [
      "$a$$b$",
      [
        { kind: "math", value: "a" },
        { kind: "math", value: "b" },
      ],
    ],
    [
      "$$x$ y",
      [
        { kind: "text", value: "$" },
        { kind: "math", value: "x" },
        { kind: "text", value: " y" },
      ],
    ],
    ["", []],
  ])("%j splits into %j", (text, parts) => {
    expect(splitMath(text)).toEqual(parts);
  });

  it.each([
    [
      "**bold** and *it* and `code`",
      [
        { kind: "bold", value: "bold" },
        { kind: "plain", value: " and " },
        { kind: "italic", value: "it" },
        { kind: "plain", value: " and " },
        { kind: "code", value: "code" },
      ],
    ],
    ["2 * 3 * 4", [{ kind: "plain", value: "2 * 3 * 4" }]],
    [
      "**not *nested***",
      [
        { kind: "plain", value: "*" },
        { kind: "italic", value: "not " },
        { kind: "plain", value: "nested***" },
      ],
    ],
    ["``", [{ kind: "plain", value: "``" }]],
  ])("%j has the marks %j", (text, marks) => {
    expect(inlineMarks(text)).toEqual(marks);
  });

  it.each([
    [
      "Word\n\n- one\n- two\n\n$$x^2$$",
      [
        { kind: "paragraph", text: "Word" },
        { kind: "bullets", items: ["one", "two"] },
        { kind: "formula", latex: "x^2" },
      ],
    ],
    ["1) first\n2) second", [{ kind: "numbers", items: ["first", "second"] }]],
    ["7. seven\n9. nine", [{ kind: "numbers", items: ["seven", "nine"] }]],
    [
      "two\nlines\n \n* star",
      [
        { kind: "paragraph", text: "two lines" },
        { kind: "bullets", items: ["star"] },
      ],
    ],
    ["- a list\nnot a list", [{ kind: "paragraph", text: "- a list not a list" }]],
    ["$$x$$ and more", [{ kind: "paragraph", text: "$$x$$ and more" }]],
  ])("%j has the blocks %j", (text, blocks) => {
    expect(richBlocks(text)).toEqual(blocks);
  });
});
