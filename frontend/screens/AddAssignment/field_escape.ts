// Escape in one of the dialog's fields: a field with text keeps it and is left for the dialog
// around it, so only the next Escape is the dialog's own.
import type { KeyboardEvent } from "react";
import { focusQuietly } from "../../ui";

/** Handles Escape in a field holding text; true when it did. */
export function leaveFieldOnEscape(event: KeyboardEvent<HTMLInputElement>): boolean {
  if (event.key !== "Escape" || event.nativeEvent.isComposing || event.currentTarget.value === "") return false;
  event.preventDefault();
  focusQuietly(event.currentTarget.closest<HTMLElement>('[role="dialog"]'));
  return true;
}
