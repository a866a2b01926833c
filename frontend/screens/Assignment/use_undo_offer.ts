// A deletion offered back: Ctrl+Z in the plan or its toast (outside a field, which keeps its
// own undo) takes it back, and the offer lasts `UNDO_MS`, counted only while neither the plan
// nor the toast holds the focus or the pointer, so a student still there keeps it in reach.
import { useEffect, useRef, type RefObject } from "react";
import { isTyping } from "../../ui";

/** How long the toast of a deleted milestone offers to bring it back once the student is elsewhere. */
export const UNDO_MS = 7000;

export function useUndoOffer<T>(
  offer: T | null,
  drop: (offer: T) => void,
  undo: () => void,
  places: readonly RefObject<HTMLElement>[],
): void {
  const latestUndo = useRef(undo);
  latestUndo.current = undo;
  useEffect(() => {
    if (offer === null) return;
    const elements = places.map((place) => place.current).filter((element) => element !== null);
    const pointed = new Set<EventTarget>();
    const within = (node: unknown) => node instanceof Node && elements.some((element) => element.contains(node));
    const holds = () => pointed.size > 0 || within(document.activeElement);
    let timer: ReturnType<typeof setTimeout> | null = null;
    const stop = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    };
    const start = () => {
      stop();
      timer = setTimeout(() => {
        timer = null;
        if (!holds()) drop(offer);
      }, UNDO_MS);
    };
    const enter = (event: Event) => {
      if (event.currentTarget) pointed.add(event.currentTarget);
      stop();
    };
    const leave = (event: Event) => {
      if (event.currentTarget) pointed.delete(event.currentTarget);
      if (!holds()) start();
    };
    const focusOut = (event: FocusEvent) => {
      if (pointed.size === 0 && !within(event.relatedTarget)) start();
    };
    const undoKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey) return;
      if (event.key.toLowerCase() !== "z" || isTyping()) return;
      event.preventDefault();
      latestUndo.current();
    };
    const listeners: Array<[string, EventListener]> = [
      ["keydown", undoKey as EventListener],
      ["pointerenter", enter],
      ["pointerleave", leave],
      ["focusin", stop],
      ["focusout", focusOut as EventListener],
    ];
    for (const element of elements) for (const [type, listener] of listeners) element.addEventListener(type, listener);
    if (!holds()) start();
    return () => {
      stop();
      for (const element of elements)
        for (const [type, listener] of listeners) element.removeEventListener(type, listener);
    };
  }, [offer, drop, places]);
}
