import { useState } from "react";
import type { Update } from "../../api";
import { Button } from "../../ui";
import { useInstaller } from "./useInstaller";
import { WhatsNewDialog } from "./WhatsNew";

/**
 * The "Restart to update" button and the What's new dialog it also stands in, shared by the
 * banner and Settings: restarting closes the notes and installs the update.
 */
export function useRestartToUpdate(update: Update | null) {
  const { installing, installFailed, install } = useInstaller(update);
  const [notesOpen, setNotesOpen] = useState(false);

  const restart = () => {
    setNotesOpen(false);
    install();
  };
  const restartButton = (
    <Button variant="primary" loading={installing} onClick={restart}>
      Restart to update
    </Button>
  );
  const notesDialog =
    notesOpen && update ? (
      <WhatsNewDialog
        version={update.version}
        notes={update.body ?? ""}
        onClose={() => setNotesOpen(false)}
        action={restartButton}
      />
    ) : null;

  return {
    installFailed,
    notes: update?.body?.trim() ?? "",
    openNotes: () => setNotesOpen(true),
    restartButton,
    notesDialog,
  };
}
