// The session screen's fixed texts: the one-press asks and the turn messages it sends.
import type { IconName } from "../../ui";

export interface QuickAsk {
  chip: string;
  message: string;
  icon: IconName;
}

export const quickAsks: readonly QuickAsk[] = [
  { chip: "I'm stuck", message: "I'm stuck on this.", icon: "help" },
  { chip: "Quiz me", message: "Quiz me on this.", icon: "bulb" },
  { chip: "Another way", message: "Can you explain that another way?", icon: "refresh" },
  { chip: "Draw it", message: "Can you draw it?", icon: "pen" },
];

export const KEEP_GOING = "Let's keep going.";
export const PENDING_CLAIM = "Mark this milestone done.";
export const claimMessage = (title: string) => `I think I'm done with “${title}”.`;

export const busyLines = {
  reading: "Reading your work…",
  thinking: "Thinking about that…",
  next: "Thinking about what comes next…",
  wrapping: "Wrapping up…",
  draft: "Opening your draft…",
  editor: "Opening VS Code…",
  starting: "Starting a new session…",
} as const;

export const TOO_MANY_PHOTOS = "Send up to 3 photos at a time.";

/** The most characters one message may carry. */
export const MAX_MESSAGE_CHARACTERS = 20_000;
export const TOO_LONG = "That message is too long. Send up to 20,000 characters at a time.";
export const UNDRAWABLE = "The ardel's answer came back in a form the board can't show. Try again.";
