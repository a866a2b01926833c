import { useEffect, useId } from "react";
import type { Course } from "../../api";
import { Button, Dialog } from "../../ui";

/** Asks before a course leaves the app; its folder stays as it is. */
export function RemoveCourseDialog({
  course,
  removing,
  onKeep,
  onRemove,
}: {
  course: Course;
  removing: boolean;
  onKeep: () => void;
  onRemove: () => void;
}) {
  // The safe choice takes the focus, so the keyboard starts inside the dialog.
  const keepId = useId();
  useEffect(() => document.getElementById(keepId)?.focus(), [keepId]);
  return (
    <Dialog
      title={`Remove ${course.name}?`}
      onClose={removing ? null : onKeep}
      actions={
        <>
          <Button id={keepId} disabled={removing} onClick={onKeep}>
            Keep course
          </Button>
          <Button variant="primary" icon="trash" className="danger" loading={removing} onClick={onRemove}>
            Remove course
          </Button>
        </>
      }
    >
      It disappears from the app along with anything the app saved about it. Your folder and files aren't touched.
    </Dialog>
  );
}
