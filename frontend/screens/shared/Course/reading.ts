import type { ReadProgress } from "../../../api";

/** How full the reading bar is, in whole percent from 0 to 100. */
export function readPercent({ done, total }: Pick<ReadProgress, "done" | "total">): number {
  return Math.min(100, Math.max(0, Math.round((done / Math.max(1, total)) * 100)));
}
