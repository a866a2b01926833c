// Focus for a field that a step or form opens with (instead of the autofocus attribute,
// which moves focus before the element is on screen).
import { useEffect, useRef } from "react";

/** A ref for a container: when it is first shown, its first field (or the first element matching `selector`) takes the focus. */
export function useFocusFirstField<T extends HTMLElement>(selector = "input, textarea, select") {
  const container = useRef<T>(null);
  const wanted = useRef(selector);
  useEffect(() => {
    container.current?.querySelector<HTMLElement>(wanted.current)?.focus();
  }, []);
  return container;
}
