import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { useRef } from "react";
import { EARLIER_BATCH, FIRST_SHOWN, useEarlierItems } from "./useEarlierItems";

// A page that watches the view: the test says when the top of the board comes near it.
let report: ((near: boolean) => void) | null = null;
beforeEach(() => {
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(callback: (entries: Array<{ isIntersecting: boolean }>) => void) {
        report = (near) => callback([{ isIntersecting: near }]);
      }
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

function Board({ count }: { count: number }) {
  const scroller = useRef<HTMLDivElement>(null);
  const top = useRef<HTMLDivElement>(null);
  const from = useEarlierItems(count, scroller, top);
  return (
    <div ref={scroller}>
      <div ref={top} />
      <p data-testid="from">{from}</p>
    </div>
  );
}
const shownFrom = () => Number(document.querySelector('[data-testid="from"]')!.textContent);

describe("earlier items", () => {
  it("a long board opens on its latest items and draws earlier ones, a batch at a time, near its top", async () => {
    const { rerender } = render(<Board count={50} />);
    expect(shownFrom()).toBe(50 - FIRST_SHOWN);
    rerender(<Board count={51} />);
    expect(shownFrom()).toBe(50 - FIRST_SHOWN);
    await act(async () => report?.(true));
    // Still near the top after each batch (jsdom lays nothing out), so batches follow until the first item.
    expect(shownFrom()).toBe(0);
    expect(50 - FIRST_SHOWN).toBeGreaterThan(EARLIER_BATCH);
  });

  it("a short board draws every item", () => {
    render(<Board count={FIRST_SHOWN - 2} />);
    expect(shownFrom()).toBe(0);
  });
});
