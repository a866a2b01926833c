// A full-window flow drawn over the framed screens, below the title bar: a header with a
// kicker, a trail of steps and a close button, and one column of content.
import type { ReactNode } from "react";
import { Button } from "./controls";
import { useModal } from "./focus";
import "./takeover.css";

/** Modal like a dialog: the focus moves in with the flow (unless a step already took it to
 * one of its fields), stays inside, and goes back when it closes; Escape calls `onEscape`. */
export function Takeover({
  label,
  onEscape,
  children,
}: {
  label: string;
  /** What Escape does; null where only a step's own button leaves. */
  onEscape: (() => void) | null;
  children: ReactNode;
}) {
  const layer = useModal<HTMLDivElement>(onEscape, { initial: "self" });
  return (
    <div className="takeover" role="dialog" aria-modal="true" aria-label={label} tabIndex={-1} ref={layer}>
      {children}
    </div>
  );
}

export type TrailMark = "now" | "done" | null;

export interface TakeoverHeaderProps {
  kicker: ReactNode;
  /** The trail's name ("Step 2 of 5") and one mark per step. */
  trail?: { label: string; marks: readonly TrailMark[] };
  /** Absent: no close button. */
  onClose?: () => void;
}

export function TakeoverHeader({ kicker, trail, onClose }: TakeoverHeaderProps) {
  return (
    <div className="takeover-head">
      <span className="kicker">{kicker}</span>
      {trail && (
        <span className="trail" role="img" aria-label={trail.label}>
          {trail.marks.map((mark, index) => (
            <i key={index} className={mark ?? undefined} />
          ))}
        </span>
      )}
      <span className="spacer" />
      {onClose && <Button variant="icon-only" icon="x" aria-label="Close" title="Close (Esc)" onClick={onClose} />}
    </div>
  );
}

/** The column of one step; a new `stepKey` starts it fresh, with its arrival. A `foot` (the
 * step's buttons) stays at the window's foot under the scrolling column, on the flow's own ground. */
export function TakeoverBody({
  stepKey,
  wide = false,
  foot,
  children,
}: {
  stepKey: string;
  wide?: boolean;
  foot?: ReactNode;
  children: ReactNode;
}) {
  const column = wide ? "takeover-body wide" : "takeover-body";
  return (
    <>
      <div className="takeover-scroll">
        <div key={stepKey} className={column}>
          {children}
        </div>
      </div>
      {foot && <div className={wide ? "takeover-foot wide" : "takeover-foot"}>{foot}</div>}
    </>
  );
}

/** The question in the corner before a flow or dialog that holds the student's choices is
 * left ("Finish later?"): "Keep going" stays, `leave` names the way out. */
export function LeaveQuestion({
  question,
  said,
  leave,
  onStay,
  onLeave,
}: {
  question: string;
  said?: string;
  leave: string;
  onStay: () => void;
  onLeave: () => void;
}) {
  const box = useModal<HTMLDivElement>(onStay);
  return (
    <div className="leave-question float" role="alertdialog" aria-modal="true" aria-label={question} ref={box}>
      <p>{said ? `${question} ${said}` : question}</p>
      <div className="takeover-actions">
        <span className="spacer" />
        <Button variant="quiet" onClick={onStay}>
          Keep going
        </Button>
        <Button onClick={onLeave}>{leave}</Button>
      </div>
    </div>
  );
}
