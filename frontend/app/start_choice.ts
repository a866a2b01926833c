// How the page chooses, before its first paint, between the two first screens the build draws
// into it (`prerender.ts`): a classic script in the head marks a start that was signed in last
// time, and a style shows only the chosen screen until the app takes it over (`boot.tsx`).

export const startChoice = {
  /** The script that runs before the body. */
  script: "first-paint.js",
  /** The style that shows only the chosen screen; the app removes it as it takes over. */
  styleId: "start-choice",
  /** The mark the script sets on the document element. */
  attribute: "data-start",
} as const;

/** The outline's place for Home's heading, written in before the app runs (`writeKeptHome`). */
export const KEPT_HOME_HEADING_CLASS = "opening-home-heading";
/** Home's heading on the start's route (every course's assignments). */
const KEPT_HOME_HEADING = "Your assignments";

/** Writes Home's heading into the outline of a signed-in start, for a start that kept the
 * last course list: Home is what it will show, and its heading needs no answer. */
export function writeKeptHome(document: Document): void {
  const place = document.querySelector(`.${KEPT_HOME_HEADING_CLASS}`);
  if (place) place.textContent = KEPT_HOME_HEADING;
}

/** The performance mark set as the app takes the page over: what it shows from then on is the
 * live app's (the tests in the window wait for it before they type). */
export const TAKE_OVER_MARK = "ardel-takes-over";

/**
 * Keeps the first screen the page shows (the prerendered sign-in, or the outline of a screen
 * for a signed-in start) and removes the other with the choosing style; answers which one is
 * kept, or null for a page without them.
 */
export function takeStartScreen(document: Document): "signed-out" | "signed-in" | null {
  const root = document.getElementById("root");
  const style = document.getElementById(startChoice.styleId);
  if (!root || !style || root.children.length !== 2) return null;
  const signedIn = document.documentElement.hasAttribute(startChoice.attribute);
  root.children[signedIn ? 0 : 1].remove();
  style.remove();
  document.documentElement.removeAttribute(startChoice.attribute);
  return signedIn ? "signed-in" : "signed-out";
}
