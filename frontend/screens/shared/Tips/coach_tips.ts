// The coach-mark tips of each screen, in showing order. A screen marks a tip's target with
// the attribute `data-tip` (`data-tip="go"` on Home's primary button, and so on).

export type TipScreen = "home" | "session" | "assignment";

export interface CoachTip {
  id: string;
  /** The CSS selector of the control the tip points at. */
  target: string;
  say: string;
}

export const coachTips: Readonly<Record<TipScreen, readonly CoachTip[]>> = {
  home: [
    { id: "home.go", target: '[data-tip="go"]', say: "Pick up right where you left off." },
    { id: "home.dots", target: '[data-tip="dots"]', say: "Your plan. Hover a dot to see the step." },
    {
      id: "home.flip",
      target: '[data-tip="flip"]:not(:disabled):not([aria-disabled="true"])',
      say: "Flip to your other assignments. Or press ← →",
    },
    { id: "home.add", target: '[data-tip="add"]', say: "Add an assignment, or just drop files anywhere." },
  ],
  session: [
    { id: "session.ask", target: '[data-tip="ask"]', say: "Stuck? Ask here, any time, in your own words." },
    {
      id: "session.tools",
      target: '[data-tip="tools"]',
      say: "Want it another way? Draw it, quiz yourself or say you’re stuck.",
    },
  ],
  assignment: [
    {
      id: "assignment.files",
      target: '[data-tip="files"]',
      say: "Your files, read-only. My notes sit beside the part they’re about.",
    },
  ],
};
