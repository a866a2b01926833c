// Confirms a restart of the whole assignment or of one milestone.
import { Button, Dialog } from "../../ui";

export function RestartDialog({
  title,
  busy,
  onCancel,
  onRestart,
}: {
  /** The milestone's title, or null for the whole assignment. */
  title: string | null;
  busy: boolean;
  onCancel: () => void;
  onRestart: () => void;
}) {
  return (
    <Dialog
      title={title === null ? "Restart every milestone?" : `Restart “${title}”?`}
      onClose={busy ? null : onCancel}
      actions={
        <>
          <Button disabled={busy} onClick={onCancel}>
            Cancel
          </Button>
          <Button variant="primary" className="danger" loading={busy} onClick={onRestart}>
            Restart
          </Button>
        </>
      }
    >
      <p className="body">
        {title === null
          ? "All milestones return to To do."
          : "Only this milestone returns to To do. Other milestones keep their progress."}{" "}
        Your setup, files, saved notes, and past sessions are kept. Your next ardeling session starts fresh.
      </p>
    </Dialog>
  );
}
