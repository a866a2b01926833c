import { useEffect, useState } from "react";
import { appVersion, inShell } from "../../api";
import { Block, Button } from "../../ui";
import { checkForUpdate, type UpdateState } from "./update_state";
import { useRestartToUpdate } from "./useRestartToUpdate";
import { useUpdate } from "./useUpdate";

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

  useEffect(() => {
    appVersion()
      .then(setVersion)
      .catch(() => {});
  }, []);

  const { update } = state;
  const { installFailed, notes, openNotes, restartButton, notesDialog } = useRestartToUpdate(update);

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
              <Button variant="quiet" onClick={openNotes}>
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
      {notesDialog}
    </Block>
  );
}
