// Linking a work folder through the native folder dialog.
import { openDialog, workApi } from "../../../api";

/** Asks for a folder and links it; the stored path, or null when the dialog was cancelled.
 * A failing link reaches the caller. */
export async function pickWorkFolder(assignmentId: number): Promise<string | null> {
  const chosen = await openDialog({ title: "Where do you do the work for this?", directory: true, multiple: false });
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  if (!path) return null;
  return workApi.link(assignmentId, path);
}
