import { useLayoutEffect, useRef, type RefObject } from "react";
import { scrollingAncestor } from "./near_view";

// The page has no scroll anchoring of its own: when a block wholly above the view changes
// height (a diagram drawn in place of its placeholder, a block laid out for the first time),
// the scrolling box moves by as much, before the frame is painted, so what the student
// reads stays where it was.

/** Keeps the view in place while the children of `column` above it change height. */
export function useKeptPlace(column: RefObject<HTMLElement>): void {
  const observer = useRef<ResizeObserver>();
  useLayoutEffect(() => {
    const element = column.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const heights = new WeakMap<Element, number>();
    const watching = new ResizeObserver((entries) => {
      const scroller = scrollingAncestor(element) ?? document.scrollingElement;
      if (!scroller) return;
      const top = scroller === document.scrollingElement ? 0 : scroller.getBoundingClientRect().top;
      let shift = 0;
      for (const entry of entries) {
        const height = entry.borderBoxSize[0]?.blockSize ?? entry.contentRect.height;
        const before = heights.get(entry.target);
        heights.set(entry.target, height);
        // Where its bottom was before the change: wholly above the view, so unseen.
        if (before !== undefined && entry.target.getBoundingClientRect().bottom - (height - before) <= top)
          shift += height - before;
      }
      if (shift !== 0) scroller.scrollTop += shift;
    });
    observer.current = watching;
    return () => watching.disconnect();
  }, [column]);
  // Blocks come and go with every redraw; observing one already watched changes nothing.
  useLayoutEffect(() => {
    for (const child of column.current?.children ?? []) observer.current?.observe(child);
  });
}
