// Dialogs and the toast, drawn over everything in the document's body.
import { useId, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { IconName } from "../art/icons";
import { useModal } from "./focus";
import { Icon } from "./Icon";

export interface DialogProps {
  title: string;
  children?: ReactNode;
  actions?: ReactNode;
  /** What Escape does (the dialog's own way out); null while it cannot be left, as while its change runs. */
  onClose: (() => void) | null;
}

/** A modal dialog: the keyboard stays inside it, Escape closes it, and the focus goes back where it was. */
export function Dialog({ title, children, actions, onClose }: DialogProps) {
  const headingId = useId();
  const box = useModal<HTMLDivElement>(onClose);
  return createPortal(
    <div className="scrim" role="dialog" aria-modal="true" aria-labelledby={headingId} ref={box} tabIndex={-1}>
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
