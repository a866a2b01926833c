// "Leave without adding these files?": closing the dialog once the student has chosen or typed something.
import { Button, useModal } from "../../ui";

export function LeaveBox({ onStay, onLeave }: { onStay: () => void; onLeave: () => void }) {
  const box = useModal<HTMLDivElement>(onStay);
  return (
    <div
      className="intake-leave float"
      role="alertdialog"
      aria-modal="true"
      aria-label="Leave without adding these files?"
      ref={box}
    >
      <p>Leave without adding these files?</p>
      <div className="takeover-actions">
        <span className="spacer" />
        <Button variant="quiet" onClick={onStay}>
          Keep going
        </Button>
        <Button onClick={onLeave}>Leave</Button>
      </div>
    </div>
  );
}
