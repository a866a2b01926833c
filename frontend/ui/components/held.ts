// A control disabled while it holds the focus keeps it: the window drops the focus of an
// element that turns `disabled` to the page, so while focused the control is only
// aria-disabled and refuses its action; once the focus has left, it is disabled for real
// (out of the Tab order).
import { useRef, useState, type FocusEvent } from "react";

export interface HeldDisabled<T extends HTMLElement> {
  disabled: boolean | undefined;
  "aria-disabled": true | undefined;
  onFocus: (event: FocusEvent<T>) => void;
  onBlur: (event: FocusEvent<T>) => void;
}

/** The props that disable a control the focus-keeping way; `refused` while its action must not run. */
export function useHeldDisabled<T extends HTMLElement>(
  disabled: boolean | undefined,
  { onFocus, onBlur }: { onFocus?: (event: FocusEvent<T>) => void; onBlur?: (event: FocusEvent<T>) => void } = {},
): { props: HeldDisabled<T>; refused: boolean } {
  // The control while it has the focus; noted without drawing again, so a focus alone changes nothing.
  const focused = useRef<T | null>(null);
  const [, redraw] = useState(0);
  const refused = Boolean(disabled);
  // Read as it is drawn: a control that has the focus as it turns disabled keeps it (drawn
  // ahead of time, there is no document and nothing has the focus).
  const held =
    refused &&
    focused.current !== null &&
    typeof document !== "undefined" &&
    document.activeElement === focused.current;
  return {
    refused,
    props: {
      disabled: refused && !held ? true : undefined,
      "aria-disabled": held ? true : undefined,
      onFocus: (event) => {
        focused.current = event.currentTarget;
        onFocus?.(event);
      },
      onBlur: (event) => {
        const control = event.currentTarget;
        if (!held) focused.current = null;
        // Disabled only once the focus has gone on: the window gives up a focus change when the
        // control it leaves turns disabled on its way out.
        else
          setTimeout(() => {
            if (document.activeElement === control) return;
            focused.current = null;
            redraw((count) => count + 1);
          }, 0);
        onBlur?.(event);
      },
    },
  };
}
