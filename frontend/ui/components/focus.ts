// Where the keyboard's focus goes: a field a step or form opens with, the controls Tab walks
// through, the focus kept inside a dialog and given back when it closes, and the heading of a
// screen the student arrives at. Every move goes through `focusQuietly`: no jump of the
// browser's own, and the element brought into view only when it is not (the nearest edge).
import { useEffect, useRef, useState, type RefObject } from "react";
import { keptFocus } from "./kept";
import { isTyping } from "./keyboard";
import { modalOpen, subscribeLayers, useLayer } from "./layers";

/** A ref for a container: when it is first shown, its first field (or the first element matching `selector`) takes the focus. */
export function useFocusFirstField<T extends HTMLElement>(selector = "input, textarea, select") {
  const container = useRef<T>(null);
  const wanted = useRef(selector);
  useEffect(() => {
    focusQuietly(container.current?.querySelector<HTMLElement>(wanted.current) ?? null);
  }, []);
  return container;
}

const reducedMotion = () => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;

/** Moves the focus, then scrolls the element into view if it is out of it (smoothly unless
 * the system asks for reduced motion); true when it arrived. */
export function focusQuietly(element: HTMLElement | null): boolean {
  if (!element) return false;
  element.focus({ preventScroll: true });
  if (document.activeElement !== element) return false;
  // jsdom lays nothing out and has no scrolling.
  element.scrollIntoView?.({ block: "nearest", inline: "nearest", behavior: reducedMotion() ? "auto" : "smooth" });
  return true;
}

/** Moves the focus like `focusQuietly`, a text field's caret to the end of its text; true when it arrived. */
export function focusAtEnd(element: HTMLElement | null): boolean {
  if (!focusQuietly(element)) return false;
  const field = element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement ? element : null;
  // Fields without a caret (a checkbox, a number) have no selection to move.
  if (field && field.selectionStart !== null) field.setSelectionRange(field.value.length, field.value.length);
  return true;
}

const candidates = 'a[href], button, input, select, textarea, summary, [tabindex], [contenteditable="true"]';

function reachable(element: HTMLElement): boolean {
  if (element.tabIndex < 0) return false;
  if ("disabled" in element && (element as HTMLButtonElement).disabled) return false;
  if (element instanceof HTMLInputElement && element.type === "hidden") return false;
  if (element.closest("[hidden], [inert]")) return false;
  // Laid out and shown (jsdom lays nothing out, so it counts everything as shown).
  return typeof element.checkVisibility !== "function" || element.checkVisibility({ visibilityProperty: true });
}

/** The controls inside `root` that Tab stops at, in document order. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(candidates)].filter(reachable);
}

/** The focus may go back to it: still on the page, not behind a veil, not disabled. */
function canTakeFocus(element: Element | null): element is HTMLElement {
  return (
    element instanceof HTMLElement &&
    element.isConnected &&
    element.closest("[inert]") === null &&
    !(element as HTMLButtonElement).disabled
  );
}

/** The focus is nowhere in particular: on the page's body, lost with a removed element, or
 * where the focus keeper caught it. */
function focusIsLoose(): boolean {
  const now = document.activeElement;
  return now === null || now === document.body || !now.isConnected || now === keptFocus();
}

/** Tab or Shift+Tab: the window reads Shift+Tab as the key "Unidentified" on the Tab key. */
export const isTabKey = (event: KeyboardEvent): boolean => event.key === "Tab" || event.code === "Tab";

/**
 * Keeps the focus inside an open dialog or takeover: Tab and Shift+Tab go round its
 * controls, focus that lands outside comes back, Escape calls the latest `onClose` (null:
 * Escape does nothing, as on a step that must be left by its button), and the control that
 * had the focus before it opened gets it back when it closes (the screen's heading when that
 * control is gone). The focus moves in when it opens: to its first control, or with `self`,
 * to the container (which then needs tabIndex -1), unless something inside already took it.
 */
export function useModal<T extends HTMLElement>(
  onClose: (() => void) | null,
  { initial = "first" }: { initial?: "first" | "self" } = {},
): RefObject<T> {
  const box = useRef<T>(null);
  // Read while the dialog is first drawn, before any field inside it takes the focus.
  const [opener] = useState(() => document.activeElement);
  const innermost = useLayer("modal", onClose);
  const first = useRef(initial);

  useEffect(() => {
    const root = box.current;
    if (!root) return;
    const moveIn = () => {
      if (first.current === "self" || !focusQuietly(tabStops(root)[0] ?? null)) focusQuietly(root);
    };
    if (!root.contains(document.activeElement)) moveIn();
    const onTab = (event: KeyboardEvent) => {
      if (!isTabKey(event) || event.defaultPrevented || event.ctrlKey || event.altKey || !innermost()) return;
      const stops = tabStops(root);
      const now = document.activeElement;
      const inside = now instanceof Node && root.contains(now);
      const last = stops[stops.length - 1];
      if (!last) {
        event.preventDefault();
        focusQuietly(root);
        return;
      }
      const wraps = event.shiftKey ? !inside || now === stops[0] || now === root : !inside || now === last;
      if (!wraps) return;
      event.preventDefault();
      focusQuietly(event.shiftKey ? last : (stops[0] ?? null));
    };
    const onFocusIn = (event: FocusEvent) => {
      if (!innermost() || !(event.target instanceof Node) || root.contains(event.target)) return;
      moveIn();
    };
    window.addEventListener("keydown", onTab);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      window.removeEventListener("keydown", onTab);
      document.removeEventListener("focusin", onFocusIn);
      // After the closing has settled (the veil over the screen lifted), unless the focus
      // went somewhere on purpose meanwhile or the dialog is still there (drawn again).
      queueMicrotask(() => {
        if (root.isConnected) return;
        const now = document.activeElement;
        if (!focusIsLoose() && !root.contains(now)) return;
        // A box closed inside a dialog that stays open: back to where the student was in it.
        if (modalOpen()) {
          if (canTakeFocus(opener)) focusAtEnd(opener);
          return;
        }
        if (!(canTakeFocus(opener) && focusQuietly(opener))) focusArrival();
      });
    };
  }, [opener, innermost]);
  return box;
}

/**
 * A panel that is not modal (the maths tools): Escape closes it while it is the innermost
 * open thing; it takes the focus when it opens (the first field of its shown part, else its
 * first control) and gives it back when it closes.
 */
export function usePanel<T extends HTMLElement>(onClose: () => void): RefObject<T> {
  const box = useRef<T>(null);
  const [opener] = useState(() => document.activeElement);
  useLayer("panel", onClose);
  useEffect(() => {
    const root = box.current;
    if (!root) return;
    const fields = tabStops(root).filter((element) => element.matches("input, textarea"));
    focusQuietly(fields[0] ?? tabStops(root)[0] ?? null);
    return () =>
      queueMicrotask(() => {
        if (root.isConnected) return;
        if (!focusIsLoose() && !root.contains(document.activeElement)) return;
        if (canTakeFocus(opener)) focusQuietly(opener);
      });
  }, [opener]);
  return box;
}

/** The part of the window a screen is drawn in: the app below the title bar, without the rail. */
function screenArea(): HTMLElement | null {
  return document.querySelector<HTMLElement>(".win > .app");
}

const inRail = (element: Element) => element.closest(".rail") !== null;

/** The heading of the screen shown in `area` (made focusable from the script), else its first control. */
function arrivalTarget(area: HTMLElement): HTMLElement | null {
  const heading = [...area.querySelectorAll<HTMLElement>("h1")].find(
    (element) => !inRail(element) && element.closest("[hidden], [inert]") === null,
  );
  if (heading) {
    if (!heading.hasAttribute("tabindex")) heading.tabIndex = -1;
    return heading;
  }
  return tabStops(area).find((element) => !inRail(element)) ?? null;
}

/** Puts the focus on the shown screen's heading or first control; true when it got there. */
export function focusArrival(area: HTMLElement | null = screenArea()): boolean {
  return area !== null && focusQuietly(arrivalTarget(area));
}

/**
 * Each time `key` changes (a new route, a new step), the focus goes to the heading of what
 * `area` shows, or its first control, as soon as one is there: not while a dialog holds the
 * focus, not from a field the student types in, and not when the screen itself already put
 * the focus on one of its controls.
 */
export function useArrivalFocus(area: RefObject<HTMLElement>, key: string): void {
  useEffect(() => {
    const root = area.current;
    if (!root) return;
    const before = document.activeElement;
    let watching = true;
    const stop = () => {
      watching = false;
      changes.disconnect();
      unsubscribe();
    };
    const attempt = () => {
      if (!watching || modalOpen()) return;
      const now = document.activeElement;
      const placed =
        now instanceof HTMLElement && now !== before && now !== keptFocus() && root.contains(now) && !inRail(now);
      if (placed || isTyping() || focusArrival(root)) stop();
    };
    const changes = new MutationObserver(attempt);
    changes.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ["inert", "hidden"] });
    const unsubscribe = subscribeLayers(attempt);
    attempt();
    return stop;
  }, [area, key]);
}
