// Speed probes of the Session screen in the real program: when a board's latest item stands
// drawn in the view, counted from the page's start, and how long a turn's reply takes from
// the press of "Continue" until its item is drawn in view.

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

const lastItem = () => [...document.querySelectorAll(".session-column > [data-item]")].pop() ?? null;

/** The board's last item is `key`, nothing runs, and the item is drawn inside the view. */
function shownLast(key: string): boolean {
  const board = document.querySelector(".session-board");
  const last = lastItem();
  if (!board || last?.getAttribute("data-item") !== key || document.querySelector(".board-busy")) return false;
  const box = last.getBoundingClientRect();
  const view = board.getBoundingClientRect();
  return box.height > 0 && box.top < view.bottom && box.bottom > view.top;
}

/** Milliseconds from `start` until the condition has held for two frames (laid out and painted). */
async function heldSince(start: number, holds: () => boolean): Promise<number> {
  let held = 0;
  for (;;) {
    await frame();
    held = holds() ? held + 1 : 0;
    if (held >= 2) return performance.now() - start;
  }
}

/** The key of the item after `key` on its board: s2-299 → s2-300. */
const nextKey = (key: string) => key.replace(/\d+$/, (n) => String(Number(n) + 1));

declare global {
  interface Window {
    __e2eTimings?: unknown;
    __e2eTimeTurn?: () => Promise<number>;
  }
}

/** Times the opening of a board whose latest item is `last`, from the page's start, and offers a turn's timing. */
export function probeSessionBoard(last: string): void {
  void heldSince(0, () => shownLast(last)).then((shown) => (window.__e2eTimings = { shown }));
  window.__e2eTimeTurn = () => {
    const key = nextKey(lastItem()?.getAttribute("data-item") ?? "");
    const press = [...document.querySelectorAll<HTMLButtonElement>(".next-step button")].find(
      (button) => button.textContent === "Continue",
    );
    if (!press) return Promise.reject(new Error("no Continue on the board"));
    const start = performance.now();
    press.click();
    return heldSince(start, () => shownLast(key));
  };
}
