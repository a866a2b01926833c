// An assignment's work folder, its review notes and the student's own notes.
import { invoke } from "./shell";
import type { TextLines, WorkFileSummary, WorkNote } from "./types";

export const workApi = {
  codeFolder: (assignmentId: number) => invoke<string | null>("code_folder", { assignmentId }),
  openEditor: (assignmentId: number) => invoke<null>("open_code_editor", { assignmentId }),
  openDraft: (assignmentId: number) => invoke<string>("open_draft", { assignmentId }),
  link: (assignmentId: number, path: string) => invoke<string>("link_code_folder", { assignmentId, path }),
  make: (assignmentId: number, name?: string | null) =>
    invoke<string>("make_code_folder", { assignmentId, name: name ?? null }),
  unlink: (assignmentId: number) => invoke<null>("unlink_code_folder", { assignmentId }),
  files: (assignmentId: number) => invoke<WorkFileSummary[]>("work_files", { assignmentId }),
  fileText: (assignmentId: number, relPath: string) => invoke<TextLines>("work_file_text", { assignmentId, relPath }),
  notes: (assignmentId: number) => invoke<WorkNote[]>("work_notes", { assignmentId }),
  personalNotes: (assignmentId: number) => invoke<string>("personal_notes", { assignmentId }),
  savePersonalNotes: (assignmentId: number, text: string) =>
    invoke<null>("save_personal_notes", { assignmentId, text }),
  review: (assignmentId: number) => invoke<WorkNote[]>("review_work", { assignmentId }),
  resolve: (id: number) => invoke<null>("resolve_note", { id }),
};
