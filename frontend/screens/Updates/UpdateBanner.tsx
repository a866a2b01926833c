import { useEffect, useState } from "react";
import { Button, Icon } from "../../app/components";
import { dismissUpdate, startUpdateChecks } from "./update_state";
import { useInstaller } from "./useInstaller";
import { useUpdate } from "./useUpdate";
import { WhatsNewDialog } from "./WhatsNew";

export function UpdateBanner() {
  const { update, dismissed } = useUpdate();
  const { installing, installFailed, install } = useInstaller(update);
  const [notesOpen, setNotesOpen] = useState(false);

  useEffect(() => startUpdateChecks(), []);

  if (update === null || dismissed) return null;
  const notes = update.body?.trim() ?? "";

  const restart = () => {
    setNotesOpen(false);
    install();
  };
  const restartButton = (
    <Button variant="primary" loading={installing} onClick={restart}>
      Restart to update
    </Button>
  );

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
              <button type="button" className="link" onClick={() => setNotesOpen(true)}>
                What’s new
              </button>
            )}
            {restartButton}
          </>
        )}
        <Button variant="icon-only" icon="x" aria-label="Later" title="Later" onClick={dismissUpdate} />
      </div>
      {notesOpen && (
        <WhatsNewDialog
          version={update.version}
          notes={update.body ?? ""}
          onClose={() => setNotesOpen(false)}
          action={restartButton}
        />
      )}
    </>
  );
}
