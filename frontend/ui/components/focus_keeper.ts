// The focus never falls to the page. When the element that has it is removed, or turns
// disabled, hidden or inert, the keeper hands the focus on at once, before the window paints
// or a timer runs: to what replaced it in the same place, else to the next control of the same
// part of the screen (the previous one at its end), else to that part's heading, else to the
// enclosing part's, and so on up to the screen's own arrival; with a dialog open, never outside
// it. A heading reached as a fallback hands the focus on to a control drawn later in the lost
// element's place (a list loaded in place of its button), while the student leaves it there.
// Parts are the elements matching `FOCUS_REGIONS`; any element can be one with `data-focus-region`,
// and name with `data-focus-fallback` (a selector, its last match) where its focus goes first.
import { useEffect } from "react";
import { focusArrival, focusQuietly, tabStops } from "./focus";
import { keptFocus, noteKept } from "./kept";

export const FOCUS_REGIONS =
  '[data-focus-region], [role="dialog"], [role="group"], section, article, form, li, .block, .screen, .takeover';
const HEADINGS = "h1, h2, h3, h4, .kicker, .board-title, .board-display";

/** Where the lost element stood: its parent still on the page, and the node that followed it. */
interface Place {
  parent: Element;
  before: Node | null;
  /** The place is known only as the nearest ancestor still there (no position inside it). */
  rough: boolean;
}

let holder: HTMLElement | null = null;
let path: Element[] = [];
/** A heading the keeper fell back to, waiting for a control to be drawn in the lost place. */
let waiting: { place: Place; at: HTMLElement } | null = null;

const isDisabled = (element: Element) => "disabled" in element && (element as HTMLButtonElement).disabled;

/** The element can keep the focus: on the page, enabled, shown, not behind a veil. */
function canHold(element: Element): boolean {
  if (!element.isConnected || isDisabled(element) || element.closest("[hidden], [inert]") !== null) return false;
  // jsdom lays nothing out, so it counts everything as shown.
  return typeof element.checkVisibility !== "function" || element.checkVisibility({ visibilityProperty: true });
}

/** The focus has fallen: on the page, or still on the lost element that can no longer hold it. */
function fallen(): boolean {
  const now = document.activeElement;
  if (now === null || now === document.body || !now.isConnected) return true;
  return now === holder && !canHold(now);
}

/** The innermost open dialog or takeover, if any. */
function innermostModal(): HTMLElement | null {
  const modals = [...document.querySelectorAll<HTMLElement>('[aria-modal="true"]')].filter(
    (modal) => modal.closest("[inert]") === null,
  );
  return modals[modals.length - 1] ?? null;
}

function placeOf(lost: HTMLElement, records: readonly MutationRecord[]): Place | null {
  if (lost.isConnected) return lost.parentElement && { parent: lost.parentElement, before: lost, rough: false };
  for (const record of records) {
    if (record.type !== "childList" || !record.target.isConnected || !(record.target instanceof Element)) continue;
    for (const node of record.removedNodes)
      if (node === lost || node.contains(lost))
        return { parent: record.target, before: record.nextSibling, rough: false };
  }
  const still = path.find((element) => element.isConnected);
  return still ? { parent: still, before: null, rough: true } : null;
}

/** The heading, else the first control, of what was drawn in `place` (a new step, a card, a list). */
function drawnIn(place: Place, records: readonly MutationRecord[]): HTMLElement | null {
  for (const record of records) {
    if (record.type !== "childList" || record.target !== place.parent) continue;
    for (const node of record.addedNodes) {
      if (!(node instanceof HTMLElement) || !node.isConnected) continue;
      const heading = node.matches(HEADINGS) && canHold(node) ? focusableHeading(node) : headingOf(node);
      if (heading) return heading;
      const stop = tabStops(node.parentElement ?? node).find((element) => element === node || node.contains(element));
      if (stop) return stop;
    }
  }
  return null;
}

/** `element` comes after the place (inside the node that followed the lost one, or later). */
function follows(element: Element, place: Place): boolean {
  const { before, parent } = place;
  if (before?.isConnected && before.parentNode === parent)
    return (
      before === element ||
      before.contains(element) ||
      (before.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0
    );
  return (
    !parent.contains(element) && (parent.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0
  );
}

/** Made focusable from the script (a heading, a part's fallback, the screen's area). */
function focusableHeading(heading: HTMLElement): HTMLElement {
  if (!heading.hasAttribute("tabindex")) heading.tabIndex = -1;
  return heading;
}

/** The heading of a part, made focusable from the script. */
function headingOf(region: Element): HTMLElement | null {
  const heading = [...region.querySelectorAll<HTMLElement>(HEADINGS)].find(canHold);
  return heading ? focusableHeading(heading) : null;
}

/** Puts the focus on `element` as the keeper's choice; true when it arrived. */
function keepAt(element: HTMLElement | null): boolean {
  if (!element || element.closest("[inert]") !== null) return false;
  noteKept(element);
  if (focusQuietly(element)) return true;
  noteKept(null);
  return false;
}

function rescue(lost: HTMLElement, records: readonly MutationRecord[]): void {
  const modal = innermostModal();
  const allowed = (element: Element) => element.closest("[inert]") === null && (!modal || modal.contains(element));
  const place = placeOf(lost, records);
  if (place && place.parent !== document.body && allowed(place.parent)) {
    if (keepAt(drawnIn(place, records))) return;
    for (
      let region = place.parent.closest(FOCUS_REGIONS);
      region && allowed(region);
      region = region.parentElement?.closest(FOCUS_REGIONS) ?? null
    ) {
      // A part may name where its focus goes: the last element matching its `data-focus-fallback`.
      const named = region.getAttribute("data-focus-fallback");
      const fallback = named ? [...region.querySelectorAll<HTMLElement>(named)].filter(canHold).pop() : undefined;
      if (fallback && keepAt(focusableHeading(fallback))) return;
      if (!place.rough) {
        const stops = tabStops(region as HTMLElement).filter((stop) => stop !== lost && canHold(stop));
        const next = stops.find((stop) => follows(stop, place));
        const previous = stops.filter((stop) => !follows(stop, place)).pop();
        if (keepAt(next ?? previous ?? null)) return;
      }
      const heading = headingOf(region);
      if (keepAt(heading)) {
        waiting = { place, at: heading! };
        return;
      }
    }
  }
  if (modal) {
    if (!keepAt(tabStops(modal)[0] ?? null)) keepAt(modal);
    return;
  }
  // The screen's heading or first control; while the screen is not drawn yet, the area itself.
  const area = document.querySelector<HTMLElement>(".win > .app");
  if (focusArrival(area)) noteKept(document.activeElement as HTMLElement);
  else if (area && !area.hasAttribute("tabindex")) keepAt(focusableHeading(area));
  else keepAt(area);
}

/** A heading the keeper fell back to gives the focus to a control now drawn in the lost place. */
function handOnFromHeading(records: readonly MutationRecord[]): void {
  if (!waiting) return;
  const { place, at } = waiting;
  if (keptFocus() !== at || !place.parent.isConnected) {
    waiting = null;
    return;
  }
  for (const record of records) {
    if (record.type !== "childList" || !place.parent.contains(record.target)) continue;
    for (const node of record.addedNodes) {
      if (!(node instanceof HTMLElement) || !node.isConnected) continue;
      const stop = tabStops(node.parentElement ?? node).find((element) => element === node || node.contains(element));
      if (stop && keepAt(stop)) {
        waiting = null;
        return;
      }
    }
  }
}

function check(records: readonly MutationRecord[]): void {
  const lost = holder;
  if (lost && fallen() && !canHold(lost)) {
    waiting = null;
    rescue(lost, records);
    return;
  }
  handOnFromHeading(records);
}

function onFocusIn(event: FocusEvent): void {
  if (!(event.target instanceof HTMLElement)) return;
  holder = event.target;
  path = [];
  for (let up = holder.parentElement; up; up = up.parentElement) path.push(up);
  if (waiting && event.target !== waiting.at) waiting = null;
}

let installed = 0;
let watcher: MutationObserver | null = null;
const onFocusOut = (event: FocusEvent) => {
  // The window dropping the focus of an element that can no longer hold it (hidden by a style).
  if (event.relatedTarget === null) queueMicrotask(() => check([]));
};

/** Starts keeping the focus on the page (once, however many ask); gives the way to stop. */
export function keepFocus(): () => void {
  if (installed++ === 0) {
    holder =
      document.activeElement instanceof HTMLElement && document.activeElement !== document.body
        ? document.activeElement
        : null;
    document.addEventListener("focusin", onFocusIn, true);
    document.addEventListener("focusout", onFocusOut, true);
    watcher = new MutationObserver(check);
    watcher.observe(document.body, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ["disabled", "hidden", "inert"],
    });
  }
  return () => {
    if (--installed > 0) return;
    document.removeEventListener("focusin", onFocusIn, true);
    document.removeEventListener("focusout", onFocusOut, true);
    watcher?.disconnect();
    watcher = null;
    holder = null;
    path = [];
    waiting = null;
  };
}

/** Keeps the focus on the page while the component is shown (the window's frame). */
export function useFocusKeeper(): void {
  useEffect(keepFocus, []);
}
