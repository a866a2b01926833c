// Which first screen the page paints before its script runs: the prerendered sign-in, or the
// outline of a screen when the student was signed in last time. The page's first script reads
// the same key (see prerender.ts), so it stays a plain string with no other state behind it.

export const START_HINT_KEY = "ardel.start";
export const SIGNED_IN_START = "signed-in";

/** Remembers whether the account was signed in, for the next start's first paint. */
export function rememberStart(signedIn: boolean): void {
  try {
    if (signedIn) localStorage.setItem(START_HINT_KEY, SIGNED_IN_START);
    else localStorage.removeItem(START_HINT_KEY);
  } catch {
    // Without storage every start paints the sign-in first, then the screen that applies.
  }
}
