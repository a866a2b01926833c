import { daysFromToday } from "../../../ui";

/** A due text that is present and 0 to 3 whole days away. */
export function dueSoon(due: string | null | undefined, now?: Date): boolean {
  if (!due) return false;
  const days = daysFromToday(due, now);
  return days >= 0 && days <= 3;
}
