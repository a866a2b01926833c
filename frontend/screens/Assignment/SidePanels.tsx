// The work folder and the notes on the work, in the side column of both tabs.
import type { WorkNote } from "../../api";
import { WorkFolderPanel, WorkNotesPanel } from "../shared/WorkPanels";

export interface SidePanelsProps {
  assignmentId: number;
  onOpen: (note: WorkNote) => void;
  selected?: number | null;
}

export function SidePanels({ assignmentId, onOpen, selected = null }: SidePanelsProps) {
  return (
    <>
      <WorkFolderPanel assignmentId={assignmentId} />
      <WorkNotesPanel assignmentId={assignmentId} onOpen={onOpen} selected={selected} />
    </>
  );
}
