// The work folder and the notes on the work, in the side column of both tabs.
import type { WorkNote } from "../../api";

export interface SidePanelsProps {
  assignmentId: number;
  onOpen: (note: WorkNote) => void;
  selected?: number | null;
}

// Until the shared work panels are in place the side column holds the other blocks alone.
export function SidePanels(props: SidePanelsProps) {
  void props;
  return null;
}
