// Which rows of a long list of rows of one height stand in its scrolling box's view, so only
// those are drawn. It follows the box's scrolling and size; nothing runs while neither moves.
import { useLayoutEffect, useState, type RefObject } from "react";

/** The height of a row with its gap, until one is drawn to measure. */
export const ROW_GUESS = 36;
/** The gap between rows. */
export const ROW_GAP = 2;
/** Rows drawn beyond each edge of the view, so a short scroll shows drawn rows. */
const OVERSCAN = 8;

export interface RowWindow {
  /** The first row drawn. */
  first: number;
  /** One past the last row drawn. */
  end: number;
  /** A row's height with its gap. */
  rowHeight: number;
  /** How many rows the view holds. */
  perView: number;
}

/** The nearest box around `element` that scrolls it. */
export function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let box = element.parentElement; box; box = box.parentElement) {
    const { overflowY } = getComputedStyle(box);
    if (overflowY === "auto" || overflowY === "scroll") return box;
  }
  return null;
}

const same = (a: RowWindow, b: RowWindow) =>
  a.first === b.first && a.end === b.end && a.rowHeight === b.rowHeight && a.perView === b.perView;

/** The rows of the list `list` (of `count` rows marked `data-row`) to draw. */
export function useRowWindow(list: RefObject<HTMLElement>, count: number): RowWindow {
  const [shown, setShown] = useState<RowWindow>(() => ({
    first: 0,
    end: Math.min(count, 2 * OVERSCAN),
    rowHeight: ROW_GUESS,
    perView: OVERSCAN,
  }));

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const scroller = scrollerOf(element);
    const update = () => {
      const drawn = element.querySelector<HTMLElement>("[data-row]");
      const measured = drawn ? drawn.getBoundingClientRect().height : 0;
      const rowHeight = measured > 0 ? measured + ROW_GAP : ROW_GUESS;
      const box = element.getBoundingClientRect();
      const view = scroller?.getBoundingClientRect();
      // Without a laid-out view (a page not shown yet), the window's height stands in.
      const viewTop = view && view.height > 0 ? view.top : 0;
      const viewHeight = view && view.height > 0 ? view.height : window.innerHeight;
      const top = viewTop - box.top;
      const first = Math.min(count, Math.max(0, Math.floor(top / rowHeight) - OVERSCAN));
      const end = Math.min(count, Math.max(first, Math.ceil((top + viewHeight) / rowHeight) + OVERSCAN));
      const next = { first, end, rowHeight, perView: Math.max(1, Math.floor(viewHeight / rowHeight)) };
      setShown((before) => (same(before, next) ? before : next));
    };
    update();
    scroller?.addEventListener("scroll", update, { passive: true });
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    resized?.observe(element);
    if (scroller) resized?.observe(scroller);
    return () => {
      scroller?.removeEventListener("scroll", update);
      resized?.disconnect();
    };
  }, [list, count]);

  return shown;
}

/** Scrolls the box around `list` by as little as shows its row `at` whole. */
export function revealRow(list: HTMLElement, at: number, rowHeight: number): void {
  const scroller = scrollerOf(list);
  if (!scroller) return;
  const view = scroller.getBoundingClientRect();
  if (view.height <= 0) return;
  const top = list.getBoundingClientRect().top + at * rowHeight;
  const bottom = top + rowHeight - ROW_GAP;
  if (top < view.top) scroller.scrollTop -= view.top - top;
  else if (bottom > view.bottom) scroller.scrollTop += bottom - view.bottom;
}
