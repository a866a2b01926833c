// Keyboard shortcuts that stay out of the way of typing and of dialogs.
import { useEffect, useRef } from "react";
import { layerOpen } from "./layers";

/** The focus is where the student types: editable content, a field, a code editor, or a part that keeps its own keys. */
export function isTyping(): boolean {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement)) return false;
  if (focused.isContentEditable) return true;
  if (
    focused instanceof HTMLInputElement ||
    focused instanceof HTMLTextAreaElement ||
    focused instanceof HTMLSelectElement
  )
    return true;
  return focused.closest('.cm-editor, [data-keys="own"]') !== null;
}

/** A dialog is open somewhere in the document. */
export function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

/**
 * Calls the latest handler for key presses while the caller is shown, except those already
 * handled or made while typing, with a dialog open, or (for Escape) while anything is open
 * over the screen, which Escape closes first; a handler returning true handles it.
 */
export function useShortcut(handler: (event: KeyboardEvent) => boolean | undefined): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isTyping() || dialogOpen()) return;
      if (event.key === "Escape" && layerOpen()) return;
      if (latest.current(event) === true) event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
