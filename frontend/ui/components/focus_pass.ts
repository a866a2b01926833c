// Where the focus goes when the control the student pressed is replaced or disabled by what
// it did: the caller names the next place, and the focus moves there as soon as that place is
// drawn, unless the student has put the focus somewhere else meanwhile.

/** Tries to put the focus on the next place; true once it is there. */
export type FocusMove = () => boolean;

interface Pass {
  from: Element | null;
  move: FocusMove;
  /** The screen the action began on: once it is gone, so is the pass. */
  screen: Element | null;
}

let pending: Pass | null = null;
let watcher: MutationObserver | null = null;

/** The focus is on nothing the student chose: the body, a removed element or a disabled control (or `from`). */
export function focusIsFree(from: Element | null = null): boolean {
  const now = document.activeElement;
  if (now === null || now === document.body || !now.isConnected || now === from) return true;
  return now instanceof HTMLButtonElement && now.disabled;
}

function settle(): void {
  const pass = pending;
  if (!pass) return;
  if ((pass.screen && !pass.screen.isConnected) || !focusIsFree(pass.from)) {
    stop();
    return;
  }
  if (pass.move()) stop();
}

function stop(): void {
  pending = null;
  watcher?.disconnect();
  watcher = null;
}

/**
 * After an action whose control goes away or waits (`from`, the focused element by default),
 * moves the focus with `move` once the page has changed and `move` finds its place. A newer
 * pass replaces an older one; the student moving the focus elsewhere, or leaving the screen, ends it.
 */
export function passFocus(move: FocusMove, from: Element | null = document.activeElement): void {
  stop();
  pending = { from, move, screen: from?.closest(".screen") ?? null };
  watcher = new MutationObserver(settle);
  watcher.observe(document.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ["disabled", "hidden", "inert"],
  });
}

/** Makes an element that is not a control focusable from the script (for a result or a heading). */
export function focusable<T extends HTMLElement>(element: T | null): T | null {
  if (element && !element.hasAttribute("tabindex")) element.tabIndex = -1;
  return element;
}
