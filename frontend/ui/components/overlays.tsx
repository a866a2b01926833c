// Dialogs and the toast, drawn over everything in the document's body.
import { useId, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { IconName } from "../art/icons";
import { Icon } from "./Icon";

export function Dialog({ title, children, actions }: { title: string; children?: ReactNode; actions?: ReactNode }) {
  const headingId = useId();
  return createPortal(
    <div className="scrim" role="dialog" aria-modal="true" aria-labelledby={headingId}>
      <div className="float popup">
        <h2 className="heading" id={headingId}>
          {title}
        </h2>
        <div className="body">{children}</div>
        {actions && <div className="actions">{actions}</div>}
      </div>
    </div>,
    document.body,
  );
}

/** What a toast tells: something done, a note to read, or a failure. */
export type ToastKind = "done" | "note" | "error";

const toastIcons: Record<ToastKind, IconName> = { done: "check", note: "bulb", error: "x" };

/** A short message over the window; a failure is marked as one and announced at once. */
export function Toast({ text, kind = "done" }: { text: string; kind?: ToastKind }) {
  const failure = kind === "error";
  return createPortal(
    <div className="toast-dock">
      <div
        className={`float toast is-${kind}`}
        role={failure ? "alert" : "status"}
        aria-live={failure ? "assertive" : "polite"}
      >
        <Icon name={toastIcons[kind]} />
        {text}
      </div>
    </div>,
    document.body,
  );
}
