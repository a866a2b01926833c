// A control disabled while it holds the focus keeps it: the window drops the focus of an
// element that turns `disabled` to the page, so while focused the control is only
// aria-disabled and refuses its action; once the focus has left, it is disabled for real
// (out of the Tab order).
import { useState, type FocusEvent } from "react";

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
  const [held, setHeld] = useState(false);
  const refused = Boolean(disabled);
  return {
    refused,
    props: {
      disabled: refused && !held ? true : undefined,
      "aria-disabled": refused && held ? true : undefined,
      onFocus: (event) => {
        setHeld(true);
        onFocus?.(event);
      },
      onBlur: (event) => {
        // Disabled only once the focus has gone on: the window gives up a focus change when the
        // control it leaves turns disabled on its way out.
        const control = event.currentTarget;
        setTimeout(() => {
          if (document.activeElement !== control) setHeld(false);
        }, 0);
        onBlur?.(event);
      },
    },
  };
}
