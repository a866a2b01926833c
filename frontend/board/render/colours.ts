import type { ChalkColour } from "../contract";

/** The chalk colours a block may name, as CSS values of the design tokens. */
export const chalkColours: Record<ChalkColour, string> = {
  text: "var(--text)",
  now: "var(--chalk-now)",
  label: "var(--chalk-label)",
  fix: "var(--chalk-fix)",
  ok: "var(--chalk-ok)",
};
