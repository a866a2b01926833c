// Blocks, empty states, the screen's top strip and field labels.
import type { HTMLAttributes, LabelHTMLAttributes, ReactNode } from "react";
import { classes } from "./controls";

export interface BlockProps extends Omit<HTMLAttributes<HTMLElement>, "title"> {
  kicker?: ReactNode;
  aside?: ReactNode;
}

export function Block({ kicker, aside, className, children, ...rest }: BlockProps) {
  return (
    <section className={classes("block", "arrive", className)} {...rest}>
      {(kicker || aside) && (
        <div className="block-head">
          {kicker && <h2 className="kicker">{kicker}</h2>}
          {typeof aside === "string" ? <span className="caption">{aside}</span> : aside}
        </div>
      )}
      {children}
    </section>
  );
}

export function EmptyState({
  title,
  children,
  action,
}: {
  title: ReactNode;
  children?: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div className="empty">
      <p className="board-note">{title}</p>
      {children && <p className="caption">{children}</p>}
      {action}
    </div>
  );
}

export function FieldLabel({ children, ...rest }: LabelHTMLAttributes<HTMLLabelElement>) {
  return (
    <label className="kicker field-label" {...rest}>
      {children}
    </label>
  );
}

export function Strip({ children }: { children?: ReactNode }) {
  return <div className="strip">{children}</div>;
}
