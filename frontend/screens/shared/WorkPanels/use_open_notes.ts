// The open review notes of an assignment's work, read again whenever the model changes.
import { useEffect, useState } from "react";
import { workApi, type WorkNote } from "../../../api";
import { useApp } from "../../../state";

/** The notes, null until first read (and while there is no assignment); the setter keeps local changes. */
export function useOpenNotes(assignmentId: number | null) {
  const { modelVersion } = useApp();
  const [notes, setNotes] = useState<WorkNote[] | null>(null);
  useEffect(() => {
    if (assignmentId === null) return;
    let live = true;
    workApi.notes(assignmentId).then(
      (open) => live && setNotes(open),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [assignmentId, modelVersion]);
  return [notes, setNotes] as const;
}
