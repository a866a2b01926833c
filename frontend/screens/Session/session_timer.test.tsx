import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { elapsedText, SessionTimer, untilNextMinute } from "./SessionTimer";

describe("the session timer's minutes", () => {
  it.each([
    // since, now, shown, milliseconds until the next minute shows
    [1000, 1000, "0:00", 60_000],
    [1000, 1059.5, "0:00", 500],
    [1000, 1060, "0:01", 60_000],
    [1000, 1000 + 3599, "0:59", 1000],
    [1000, 1000 + 3600, "1:00", 60_000],
    // A start in the future (the clock set back) shows 0:00 until a minute after it.
    [1000, 990, "0:00", 70_000],
  ])("since %d, at %d: %s, the next minute in %d ms", (since, now, shown, wait) => {
    expect(elapsedText(since, now)).toBe(shown);
    expect(untilNextMinute(since, now)).toBe(wait);
  });
});

describe("SessionTimer", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("redraws as the minute changes, and has no timer due before then", () => {
    vi.setSystemTime(1_000_000_000_000);
    render(<SessionTimer since={1_000_000_000 - 59.5} />);
    const shown = () => screen.getByText(/^\d+:\d\d$/).textContent;
    expect(shown()).toBe("0:00");
    expect(vi.getTimerCount()).toBe(1);
    act(() => {
      vi.advanceTimersByTime(499);
    });
    expect(shown()).toBe("0:00");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(shown()).toBe("0:01");
    // Nothing wakes in the minute the text stays as it is: the next timer is the next minute's.
    const before = Date.now();
    act(() => {
      vi.advanceTimersToNextTimer();
    });
    expect(Date.now() - before).toBe(60_000);
    expect(shown()).toBe("0:02");
  });
});
