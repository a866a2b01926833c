import { useEffect } from "react";
import { Button, Icon } from "../../ui";
import { dismissUpdate, startUpdateChecks } from "./update_state";
import { useRestartToUpdate } from "./useRestartToUpdate";
import { useUpdate } from "./useUpdate";

export function UpdateBanner() {
  const { update, dismissed } = useUpdate();
  const { installFailed, notes, openNotes, restartButton, notesDialog } = useRestartToUpdate(update);

  useEffect(() => startUpdateChecks(), []);

  if (update === null || dismissed) return null;

  return (
    <>
      <div className="update-bar arrive" role="status">
        <Icon name="refresh" />
        <span>
          {installFailed ? "The update didn’t install. Try again later." : `Ardel ${update.version} is ready.`}
        </span>
        {!installFailed && (
          <>
            {notes !== "" && (
              <button type="button" className="link" onClick={openNotes}>
                What’s new
              </button>
            )}
            {restartButton}
          </>
        )}
        <Button variant="icon-only" icon="x" aria-label="Later" title="Later" onClick={dismissUpdate} />
      </div>
      {notesDialog}
    </>
  );
}
