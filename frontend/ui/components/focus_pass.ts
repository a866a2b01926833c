// The one rule for a control whose action makes it wait or go: while it waits it keeps the
// focus (a loading `Button` is aria-disabled, not disabled, so the browser does not drop it);
// once it has done its work (it waits no more, is disabled, or is gone) the focus goes on to
// its successor, the result or the next thing to do, as soon as that is drawn; until then a
// control still there keeps it. The student moving the focus elsewhere, or leaving the
// screen, ends the pass.
import { focusQuietly } from "./focus";
import { keptFocus } from "./kept";

/** Finds the place that takes the focus after `from`; null while it is not drawn (or there is none). */
export type Successor = (from: Element) => HTMLElement | null;

interface Pass {
  from: Element;
  successor: Successor;
  /** The screen the action began on: once it is gone, so is the pass. */
  screen: Element | null;
  /** `from` was seen waiting (its loading dots shown). */
  waited: boolean;
}

let pending: Pass | null = null;
let watcher: MutationObserver | null = null;

const waits = (element: Element) => element.getAttribute("aria-busy") === "true";
/** Disabled, or refusing presses while it holds the focus without waiting for anything. */
const isDisabled = (element: Element) =>
  (element instanceof HTMLButtonElement && element.disabled) ||
  (element.getAttribute("aria-disabled") === "true" && !waits(element));

/** The focus is on nothing the student chose: the body, a removed element, a disabled
 * control, where the focus keeper caught it (or `from`). */
export function focusIsFree(from: Element | null = null): boolean {
  const now = document.activeElement;
  if (now === null || now === document.body || !now.isConnected || now === from || now === keptFocus()) return true;
  return isDisabled(now);
}

/** `from` still holds the focus, and waits or has not had its turn yet. */
function holding(pass: Pass): boolean {
  const { from } = pass;
  if (document.activeElement !== from || !from.isConnected || isDisabled(from)) return false;
  if (waits(from)) {
    pass.waited = true;
    return true;
  }
  return !pass.waited;
}

function settle(): void {
  const pass = pending;
  if (!pass) return;
  if ((pass.screen && !pass.screen.isConnected) || !focusIsFree(pass.from)) {
    stop();
    return;
  }
  if (holding(pass)) return;
  // Nothing to go to yet: the pass waits for the place (a control still there keeps the focus meanwhile).
  if (focusQuietly(pass.successor(pass.from))) stop();
}

function stop(): void {
  pending = null;
  watcher?.disconnect();
  watcher = null;
}

/**
 * Applies the rule to `from`, the control the student pressed (the focused element by
 * default): once it has done its work, the focus goes to `successor`'s place. With `done`,
 * the work is over already and the focus moves as soon as the place is drawn. A newer pass
 * replaces an older one.
 */
export function passFocus(
  successor: Successor,
  from: Element | null = document.activeElement,
  { done = false }: { done?: boolean } = {},
): void {
  stop();
  if (!from) return;
  pending = { from, successor, screen: from.closest(".screen"), waited: done || waits(from) };
  watcher = new MutationObserver(settle);
  watcher.observe(document.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ["aria-busy", "aria-disabled", "disabled", "hidden", "inert"],
  });
}

/** Makes an element that is not a control focusable from the script (for a result or a heading). */
export function focusable<T extends HTMLElement>(element: T | null): T | null {
  if (element && !element.hasAttribute("tabindex")) element.tabIndex = -1;
  return element;
}
