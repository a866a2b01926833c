import { describe, expect, it } from "vitest";
import { readDate, readTime, showDate, showTime } from "./date_text";

const today = new Date(2026, 11, 16);

describe("dates the app's way", () => {
  it.each([
    ["18 Dec 2026", "2026-12-18"],
    ["18 december 2026", "2026-12-18"],
    ["Dec 18, 2026", "2026-12-18"],
    ["Fri 18 Dec", "2026-12-18"],
    ["3rd Oct 2027", "2027-10-03"],
    ["2026-12-18", "2026-12-18"],
    ["18/12/2026", "2026-12-18"],
    ["12/18/2026", "2026-12-18"],
    ["29 Feb 2028", "2028-02-29"],
    ["  ", ""],
  ])("reads %j as %j", (typed, stored) => {
    expect(readDate(typed, today)).toEqual({ value: stored });
  });

  it.each([
    ["2025-02-30", "February 2025 has no day 30."],
    ["29 Feb 2027", "February 2027 has no day 29."],
    ["31/04/2026", "April 2026 has no day 31."],
    ["275760-09-13", "Pick a year between 1900 and 9999."],
    ["1 Jan 1899", "Pick a year between 1900 and 9999."],
    ["18/12/26", "Write the year in full, like 2026."],
    ["next Friday", "I can’t read that date. Write it like 18 Dec 2026."],
    ["2026-13-01", "I can’t read that date. Write it like 18 Dec 2026."],
    ["Dec 2026", "I can’t read that date. Write it like 18 Dec 2026."],
  ])("refuses %j: %s", (typed, problem) => {
    expect(readDate(typed, today)).toEqual({ problem });
  });

  it.each([
    ["2026-12-18", "18 Dec 2026"],
    ["2000-01-01", "1 Jan 2000"],
    ["", ""],
    ["275760-09-13", "275760-09-13"],
    ["2025-02-30", "2025-02-30"],
  ])("shows %j as %j", (stored, shown) => {
    expect(showDate(stored)).toBe(shown);
  });
});

describe("times the app's way", () => {
  it.each([
    ["5:00 pm", "17:00"],
    ["5pm", "17:00"],
    ["5 p.m.", "17:00"],
    ["12:30 am", "00:30"],
    ["12 pm", "12:00"],
    ["9.30 AM", "09:30"],
    ["17:00", "17:00"],
    ["", ""],
  ])("reads %j as %j", (typed, stored) => {
    expect(readTime(typed)).toEqual({ value: stored });
  });

  it.each(["13 pm", "25:00", "5:75", "soon", "0 am"])("refuses %j", (typed) => {
    expect(readTime(typed)).toEqual({ problem: "I can’t read that time. Write it like 5:00 pm." });
  });

  it.each([
    ["17:00", "5:00 pm"],
    ["00:30", "12:30 am"],
    ["12:05", "12:05 pm"],
    ["09:30", "9:30 am"],
  ])("shows %j as %j", (stored, shown) => {
    expect(showTime(stored)).toBe(shown);
  });
});
