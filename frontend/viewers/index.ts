import "./viewers.css";

export { FileViewer } from "./FileViewer";
export type { FileViewerProps, ViewedFile } from "./FileViewer";
export { DocxView } from "./DocxView";
export type { DocxViewProps } from "./DocxView";
export { MAX_SHOWN_LINES, planNotes } from "./TextView";
export { findNoteAnchor, placeNotes, squash } from "./docx_notes";
export { convertDocx, sanitiseDocxHtml } from "./docx_html";
export { openUrl, showInFolder } from "../api";
