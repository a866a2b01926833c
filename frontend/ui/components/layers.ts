// The things open over a screen (a tip, a panel, a dialog, a takeover) in one stack, in the
// order they opened. Escape closes the innermost one; a screen's own Escape (going back)
// runs only when the stack is empty.
import { useCallback, useEffect, useRef, useSyncExternalStore } from "react";

/** A modal keeps the keyboard inside itself; a panel or a tip only takes its turn at Escape. */
export type LayerKind = "modal" | "panel" | "tip";

interface Layer {
  kind: LayerKind;
  /** What Escape does while this layer is the innermost; null: Escape does nothing here. */
  escape: () => (() => void) | null;
}

let stack: readonly Layer[] = [];
const watchers = new Set<() => void>();

function change(next: readonly Layer[]): void {
  stack = next;
  for (const watcher of watchers) watcher();
}

function onKey(event: KeyboardEvent): void {
  // A control that handles Escape itself (a field that ends an edit) has the first say.
  if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
  const innermost = stack[stack.length - 1];
  if (!innermost) return;
  event.preventDefault();
  innermost.escape()?.();
}

function open(layer: Layer): () => void {
  if (stack.length === 0) window.addEventListener("keydown", onKey);
  change([...stack, layer]);
  return () => {
    change(stack.filter((entry) => entry !== layer));
    if (stack.length === 0) window.removeEventListener("keydown", onKey);
  };
}

/** Something is open over the screen. */
export function layerOpen(): boolean {
  return stack.length > 0;
}

/** A dialog or takeover is open. */
export function modalOpen(): boolean {
  return stack.some((layer) => layer.kind === "modal");
}

/** A floating panel (the maths tools) is open. */
export function panelOpen(): boolean {
  return stack.some((layer) => layer.kind === "panel");
}

/** The layer is the modal opened last. */
function isInnermostModal(layer: Layer): boolean {
  const modals = stack.filter((entry) => entry.kind === "modal");
  return modals[modals.length - 1] === layer;
}

/** Calls `watcher` whenever a layer opens or closes; returns the way to stop. */
export function subscribeLayers(watcher: () => void): () => void {
  watchers.add(watcher);
  return () => {
    watchers.delete(watcher);
  };
}

/** Re-renders the caller when a dialog or takeover opens or closes; true while one is open. */
export function useModalOpen(): boolean {
  // Drawn ahead of time, nothing is open.
  return useSyncExternalStore(subscribeLayers, modalOpen, () => false);
}

/** Re-renders the caller when a floating panel opens or closes; true while one is open. */
export function usePanelOpen(): boolean {
  return useSyncExternalStore(subscribeLayers, panelOpen);
}

/**
 * Registers the caller as an open layer while `active`: Escape, while it is the innermost
 * layer, calls the latest `onEscape` (null: Escape is taken and does nothing).
 * Returns a check that tells whether this layer is the innermost modal; the check is the
 * same function for the layer's whole life, so effects may depend on it.
 */
export function useLayer(kind: LayerKind, onEscape: (() => void) | null, active = true): () => boolean {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  const mine = useRef<Layer | null>(null);
  useEffect(() => {
    if (!active) return;
    const layer: Layer = { kind, escape: () => latest.current };
    mine.current = layer;
    const close = open(layer);
    return () => {
      mine.current = null;
      close();
    };
  }, [kind, active]);
  return useCallback(() => mine.current !== null && isInnermostModal(mine.current), []);
}
