import { describe, expect, it } from "vitest";
import { course } from "../../test/courses";
import { CLASS_CARDS, classChoices } from "./class_choices";
import type { ClassGuess } from "./guess_class";

const courses = Array.from({ length: 7 }, (_, i) => course(i + 1, `Class ${i + 1}`));
const match = (pick: number): ClassGuess => ({ pick, kind: "match", line: "", name: "Hw" });

describe("the class cards", () => {
  it.each<[string, ClassGuess | null, number | null, number[]]>([
    ["the best match is the open class: once", match(6), 6, [6, 1, 2, 3, 4]],
    ["the best match and another open class", match(6), 7, [6, 7, 1, 2, 3]],
    ["no guess, an open class", null, 4, [4, 1, 2, 3, 5]],
    ["neither", null, null, [1, 2, 3, 4, 5]],
  ])("%s", (_, guess, open, ids) => {
    const { cards, rest } = classChoices(courses, guess, open);
    expect(cards.map((c) => c.id)).toEqual(ids);
    expect(cards).toHaveLength(CLASS_CARDS);
    expect([...cards, ...rest].map((c) => c.id).sort()).toEqual(courses.map((c) => c.id));
  });
});
