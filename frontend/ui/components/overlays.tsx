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

export function Toast({ text, icon = "check" }: { text: string; icon?: IconName }) {
  return createPortal(
    <div className="toast-dock">
      <div className="float toast" role="status">
        <Icon name={icon} />
        {text}
      </div>
    </div>,
    document.body,
  );
}
