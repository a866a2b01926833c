// A long board opens on its latest items; earlier ones are drawn as the student scrolls up
// towards them, a batch at a time, with the view kept where it was. Where the page cannot
// watch the view (no IntersectionObserver), every item is drawn at once.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

export const FIRST_SHOWN = 12;
export const EARLIER_BATCH = 20;
/** Frames after a batch during which the view follows what was on screen (blocks above settle their heights). */
const SETTLE_FRAMES = 12;

interface Anchor {
  element: Element;
  top: number;
}

/** Scrolls `box` so that the anchor stands where it stood; answers whether it had moved. */
function holdAnchor(box: HTMLElement, anchor: Anchor): boolean {
  const drift = anchor.element.getBoundingClientRect().top - anchor.top;
  if (Math.abs(drift) < 0.5) return false;
  box.scrollTop += drift;
  return true;
}

const watchable = () => typeof IntersectionObserver !== "undefined";

/**
 * The index of the first item to draw, for a board of `count` items (elements marked
 * `data-item`) in `scroller`, with `top` above them.
 */
export function useEarlierItems(count: number, scroller: RefObject<HTMLElement>, top: RefObject<HTMLElement>): number {
  const [from, setFrom] = useState<number | null>(null);
  const [nearTop, setNearTop] = useState(false);
  const anchor = useRef<Anchor | null>(null);

  // The first board decides where drawing starts; items added later are always drawn.
  if (from === null && count > 0) setFrom(watchable() ? Math.max(0, count - FIRST_SHOWN) : 0);

  useEffect(() => {
    const element = top.current;
    if (!element || !watchable()) return;
    const observer = new IntersectionObserver((entries) => setNearTop(entries.some((entry) => entry.isIntersecting)), {
      root: scroller.current,
      rootMargin: "100% 0px 0px 0px",
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [scroller, top]);

  useEffect(() => {
    const box = scroller.current;
    const mark = top.current;
    if (!nearTop || !box || !mark || from === null || from === 0) return;
    // Still within a screen of the view: the answer of the watcher may lag a batch behind.
    const view = box.getBoundingClientRect();
    if (mark.getBoundingClientRect().bottom < view.top - view.height) return;
    // What the student sees first stays where it is while the batch is drawn above it.
    const first = box.querySelector("[data-item]");
    if (first) anchor.current = { element: first, top: first.getBoundingClientRect().top };
    setFrom(Math.max(0, from - EARLIER_BATCH));
  }, [nearTop, from, scroller, top]);

  // The batch drawn above pushes the view down: move back by as much, and again while the
  // batch's blocks, laid out once near the view, take their own heights.
  useLayoutEffect(() => {
    const box = scroller.current;
    const held = anchor.current;
    anchor.current = null;
    if (!box || !held) return;
    holdAnchor(box, held);
    let frames = 0;
    let request = requestAnimationFrame(function follow() {
      holdAnchor(box, held);
      if (++frames < SETTLE_FRAMES) request = requestAnimationFrame(follow);
    });
    return () => cancelAnimationFrame(request);
  }, [from, scroller]);

  return from ?? 0;
}
