import { describe, expect, it } from "vitest";
import { milestone } from "../../test/assignments";
import { cardKicker, milestoneCounts, moveToPlaceOf, shownMilestone } from "./milestones";
import { splitFirst, workFileAsFile } from "./work_files";

describe("moveToPlaceOf", () => {
  it.each([
    [1, 3, [2, 3, 1, 4]],
    [4, 2, [1, 4, 2, 3]],
    [2, 2, [1, 2, 3, 4]],
    [9, 2, [1, 2, 3, 4]],
    [2, 9, [1, 2, 3, 4]],
    [1, 2, [2, 1, 3, 4]],
    [2, 1, [2, 1, 3, 4]],
  ])("moving %i to the place of %i gives %j", (a, b, order) => {
    expect(moveToPlaceOf([1, 2, 3, 4], a, b)).toEqual(order);
  });
});

describe("the plan's counts and the card", () => {
  const plan = [milestone(1, "done"), milestone(2, "skipped"), milestone(3), milestone(4)];

  it("totals leave skipped milestones out", () => {
    expect(milestoneCounts(plan)).toEqual({ done: 1, total: 3 });
  });

  it("the card shows the selected milestone, else the current one, else the last", () => {
    expect(shownMilestone(plan, 2)?.id).toBe(2);
    expect(shownMilestone(plan, null)?.id).toBe(3);
    expect(shownMilestone(plan, 99)?.id).toBe(3);
    expect(shownMilestone([milestone(1, "done"), milestone(2, "skipped")], null)?.id).toBe(2);
    expect(shownMilestone([], null)).toBeNull();
  });

  it.each([
    [0, "Done · 1 of 4"],
    [1, "Skipped · 2 of 4"],
    [2, "Now · 3 of 4"],
    [3, "4 of 4"],
  ])("milestone %i reads %s", (index, kicker) => {
    expect(cardKicker(plan[index], plan, 3)).toBe(kicker);
  });
});

describe("work files", () => {
  it("a work file is a text file made on the spot", () => {
    expect(workFileAsFile(2, 7, "code/src/main.py")).toEqual({
      id: -1,
      courseId: 2,
      assignmentId: 7,
      relPath: "code/src/main.py",
      name: "main.py",
      ext: "py",
      kind: "text",
      size: 0,
      modified: 0,
      isSyllabus: false,
    });
    expect(splitFirst("code/src/main.py")).toEqual(["code", "src/main.py"]);
    expect(splitFirst("notes.md")).toEqual(["notes.md", ""]);
  });
});
