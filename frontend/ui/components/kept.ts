// Where the focus keeper last put the focus. Until the student or the script moves it on,
// that place is nobody's choice: a dialog giving the focus back, a passed focus or a screen's
// arrival takes it from there as from the page itself.

let kept: HTMLElement | null = null;

/** The element the keeper put the focus on, while it still has it. */
export function keptFocus(): HTMLElement | null {
  if (kept && document.activeElement !== kept) kept = null;
  return kept;
}

/** Notes the keeper's choice, just before it focuses `element` (null: the choice is over). */
export function noteKept(element: HTMLElement | null): void {
  kept = element;
}
