// Something drawn apart from the page (a toast in the document's body) that belongs, for the
// keyboard, beside what it is about: Tab and Shift+Tab reach its controls between the page's
// controls before and after that place, as if it stood there.
import { useEffect, useRef, type RefObject } from "react";
import { isTabKey, tabStops } from "./focus";
import { modalOpen } from "./layers";

/** The page's Tab stops with those of `box` just before `place` (at the end when null). */
function tabOrder(box: HTMLElement, place: Element | null): HTMLElement[] {
  const own = tabStops(box);
  const page = tabStops(document.body).filter((element) => !box.contains(element));
  const from =
    place === null
      ? -1
      : page.findIndex(
          (element) =>
            element === place || (place.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
        );
  const at = from < 0 ? page.length : from;
  return [...page.slice(0, at), ...own, ...page.slice(at)];
}

/** While the caller is shown, `box` sits in the Tab order just before `place()`. */
export function useTabPlace(box: RefObject<HTMLElement>, place: () => Element | null): void {
  const latest = useRef(place);
  latest.current = place;
  useEffect(() => {
    const onTab = (event: KeyboardEvent) => {
      const own = box.current;
      if (!isTabKey(event) || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
      if (!own || modalOpen()) return;
      const now = document.activeElement;
      const order = tabOrder(own, latest.current());
      const at = order.findIndex((element) => element === now);
      const next = at < 0 ? undefined : order[at + (event.shiftKey ? -1 : 1)];
      // Between two of the page's own controls the browser's order is this one.
      if (!next || !(own.contains(now) || own.contains(next))) return;
      event.preventDefault();
      next.focus();
    };
    window.addEventListener("keydown", onTab);
    return () => window.removeEventListener("keydown", onTab);
  }, [box]);
}
