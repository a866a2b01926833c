import "./work_panels.css";

export { WorkFolderPanel } from "./WorkFolderPanel";
export type { WorkFolderPanelProps } from "./WorkFolderPanel";
export { WorkNotesPanel } from "./WorkNotesPanel";
export type { WorkNotesPanelProps } from "./WorkNotesPanel";
export { PersonalNotes } from "./PersonalNotes";
export { pickWorkFolder } from "./pick_work_folder";
export { useOpenNotes } from "./use_open_notes";
