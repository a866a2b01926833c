import { useEffect, useState } from "react";
import { pendingReleaseNotes } from "./update_state";
import { WhatsNewDialog } from "./WhatsNew";

/** The notes of the release, once, on the first start after an update. */
export function PostUpdateNotes() {
  const [notes, setNotes] = useState<{ version: string; notes: string } | null>(null);
  useEffect(() => {
    pendingReleaseNotes()
      .then(setNotes)
      .catch(() => {});
  }, []);
  if (notes === null) return null;
  return <WhatsNewDialog version={notes.version} notes={notes.notes} onClose={() => setNotes(null)} />;
}
