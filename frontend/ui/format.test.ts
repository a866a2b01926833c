import { afterEach, describe, expect, it, vi } from "vitest";
import {
  courseBadge,
  daysFromToday,
  dueLabel,
  fileSize,
  nextDeadline,
  parseDue,
  plural,
  relativeDay,
  timeAgo,
  todayText,
  unitPhase,
} from "./format";

afterEach(() => vi.useRealTimers());

const now = 1_700_000_000;

describe("formatters", () => {
  it.each<[number, string]>([
    [0, "just now"],
    [89, "just now"],
    [-30, "just now"],
    [90, "2 min ago"],
    [59 * 60, "59 min ago"],
    [3599, "1 h ago"],
    [5 * 3600, "5 h ago"],
    [86_399, "yesterday"],
    [86_400, "yesterday"],
    [172_800, "2 days ago"],
    [6 * 86_400, "6 days ago"],
  ])("timeAgo of %i seconds ago is %j", (ago, text) => {
    expect(timeAgo(now - ago, now)).toBe(text);
  });

  it("timeAgo of a week or more gives the date", () => {
    expect(timeAgo(now - 8 * 86_400, now)).toBe(
      new Date((now - 8 * 86_400) * 1000).toLocaleDateString("en-US", { month: "short", day: "numeric" }),
    );
  });

  it.each<[number, string]>([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1_048_000, "1023 KB"],
    [1_048_575, "1 MB"],
    [1_048_576, "1 MB"],
    [1_572_864, "1.5 MB"],
  ])("fileSize of %i is %j", (bytes, text) => {
    expect(fileSize(bytes)).toBe(text);
  });

  it.each<[number, string, string]>([
    [1, "unit", "1 unit"],
    [2, "unit", "2 units"],
    [0, "file", "0 files"],
    [2000, "file", "2,000 files"],
  ])("plural(%i, %s) is %j", (n, word, text) => {
    expect(plural(n, word)).toBe(text);
  });

  it("todayText, parseDue and the due labels use the local date", () => {
    const today = new Date(2026, 2, 5, 15, 30);
    expect(todayText(today)).toBe("2026-03-05");
    expect(parseDue("2026-03-06")).toEqual(new Date(2026, 2, 6, 23, 59));
    expect(parseDue("2026-03-06T09:05")).toEqual(new Date(2026, 2, 6, 9, 5));
    expect(dueLabel("")).toBe("No date");
    expect(dueLabel(null)).toBe("No date");
    expect(dueLabel("2026-03-06")).toBe("Fri 6 Mar");
    expect(dueLabel("2026-03-06T09:05")).toBe("Fri 6 Mar, 9:05 am");
    expect(daysFromToday("2026-03-06T00:10", today)).toBe(1);
  });

  it.each<[string, string]>([
    ["2026-03-05", "today"],
    ["2026-03-06T08:00", "tomorrow"],
    ["2026-03-04", "yesterday"],
    ["2026-03-12", "in 7 days"],
    ["2026-02-26", "7 days ago"],
    ["275760-09-13", ""],
    ["2025-02-30", ""],
  ])("relativeDay of %s is %j", (due, text) => {
    expect(relativeDay(due, new Date(2026, 2, 5, 12))).toBe(text);
  });

  it.each<[string | null, string | null, string]>([
    ["2026-01-01", "2026-03-04", "done"],
    ["2026-01-01", "2026-03-05", "now"],
    ["2026-03-05", null, "now"],
    ["2026-03-06", null, "later"],
    [null, null, "later"],
  ])("unitPhase of %s to %s is %s", (starts, ends, phase) => {
    expect(unitPhase({ starts, ends }, "2026-03-05")).toBe(phase);
  });

  it("nextDeadline is the nearest assessment due today or later", () => {
    const a = (id: number, due: string | null) => ({
      id,
      title: `a${id}`,
      kind: "quiz",
      due,
      weight: null,
      unitTitles: [],
      assignmentId: null,
    });
    const model = { assessments: [a(1, "2026-03-01"), a(2, "2026-03-09"), a(3, "2026-03-05T09:00"), a(4, null)] };
    expect(nextDeadline(model, "2026-03-05")?.id).toBe(3);
    expect(nextDeadline(model, "2026-03-10")).toBeNull();
  });

  it.each<[string, string]>([
    ["CS 161 Operating Systems", "C161"],
    ["Biology", "BIO"],
    ["MATH221", "M221"],
    ["Chem 2010203", "C2010"],
    ["Art of war", "ART"],
    ["  ", ""],
    ["📐 Geometry ✏️", "📐GE"],
    ["👩‍🔬 Lab", "👩‍🔬LA"],
    ["e\u0301tudes", "E\u0301TU"],
  ])("courseBadge of %j is %s", (name, badge) => {
    expect(courseBadge(name)).toBe(badge);
  });
});
