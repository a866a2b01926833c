import { useEffect, useState } from "react";
import { appVersion, inShell } from "../../api";
import { Block, Button } from "../../app/components";
import { checkForUpdate, type UpdateState } from "./update_state";
import { useInstaller } from "./useInstaller";
import { useUpdate } from "./useUpdate";
import { WhatsNewDialog } from "./WhatsNew";

function statusText(state: UpdateState, shell: boolean): string {
  if (!shell) return "Updates work in the installed app.";
  if (state.checking) return "Checking…";
  if (state.failed) return "Couldn’t check just now. Are you online?";
  if (state.update) return `Ardel ${state.update.version} is ready.`;
  if (state.checkedAt !== null) {
    const time = new Date(state.checkedAt).toLocaleTimeString([], { hour: "numeric", minute: "2-digit" });
    return `You’re up to date. Checked ${time}.`;
  }
  return "Not checked yet.";
}

/** Settings' Updates section: the same state as the banner, and a button to check now. */
export function UpdatesSection() {
  const state = useUpdate();
  const shell = inShell();
  const [version, setVersion] = useState("");
  const [notesOpen, setNotesOpen] = useState(false);

  useEffect(() => {
    appVersion()
      .then(setVersion)
      .catch(() => {});
  }, []);

  const { update } = state;
  const { installing, installFailed, install } = useInstaller(update);
  const notes = update?.body?.trim() ?? "";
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
    <Block kicker="Updates">
      <p className="body">
        {"Ardel "}
        {version === "" ? "…" : version}
        {". "}
        {statusText(state, shell)}
      </p>
      <div className="row-actions">
        {update ? (
          <>
            {restartButton}
            {notes !== "" && (
              <Button variant="quiet" onClick={() => setNotesOpen(true)}>
                What’s new
              </Button>
            )}
          </>
        ) : (
          <Button icon="refresh" loading={state.checking} disabled={!shell} onClick={() => void checkForUpdate()}>
            Check for updates
          </Button>
        )}
      </div>
      {installFailed && <p className="caption">The update didn’t install. Try again later.</p>}
      <p className="caption">
        Ardel also checks when it starts and every few hours while it’s open. Updating keeps your courses and notes.
      </p>
      {notesOpen && update && (
        <WhatsNewDialog
          version={update.version}
          notes={update.body ?? ""}
          onClose={() => setNotesOpen(false)}
          action={restartButton}
        />
      )}
    </Block>
  );
}
