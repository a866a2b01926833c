import { useEffect, useState, type RefObject } from "react";

// Work that waits until its element comes near the view: within a screen of the visible part
// of the scrolling box the element sits in.

/** The nearest ancestor that scrolls vertically, or null for the page itself. */
export function scrollingAncestor(element: Element): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return null;
}

/**
 * Turns true once the element is within a screen of the view, and stays true. Without
 * IntersectionObserver (a DOM of tests) it is near at once.
 */
export function useNearView(target: RefObject<Element>): boolean {
  const [near, setNear] = useState(() => typeof IntersectionObserver === "undefined");
  useEffect(() => {
    const element = target.current;
    if (near || !element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setNear(true);
      },
      { root: scrollingAncestor(element), rootMargin: "100% 0px" },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [near, target]);
  return near;
}

/**
 * Whether an element is in the visible part of its scrolling box now: false until it is first
 * seen there, and again whenever it is scrolled out. For looks only (a shimmer that runs while
 * it can be seen); work that must happen waits on `useNearView`. Without IntersectionObserver
 * it is in view. Gives the ref to put on the element, and the answer.
 */
export function useInView(): [(element: Element | null) => void, boolean] {
  const [element, setElement] = useState<Element | null>(null);
  const [inView, setInView] = useState(() => typeof IntersectionObserver === "undefined");
  useEffect(() => {
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        // The latest entry holds: several may come in one batch.
        for (const entry of entries) if (entry.target === element) setInView(entry.isIntersecting);
      },
      { root: scrollingAncestor(element) },
    );
    observer.observe(element);
    return () => {
      observer.disconnect();
      setInView(false);
    };
  }, [element]);
  return [setElement, inView];
}
