// "Leave without adding these files?": closing the dialog once the student has chosen or typed something.
import { LeaveQuestion } from "../../ui";

export function LeaveBox({ onStay, onLeave }: { onStay: () => void; onLeave: () => void }) {
  return <LeaveQuestion question="Leave without adding these files?" leave="Leave" onStay={onStay} onLeave={onLeave} />;
}
