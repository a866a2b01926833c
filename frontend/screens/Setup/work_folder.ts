// Linking a work folder through the native folder dialog.
import { openDialog, workApi } from "../../api";
import { pathsOf } from "../../state";

/** Asks for a folder and links it; the stored path, or null when the dialog was cancelled. */
export async function pickWorkFolder(assignmentId: number): Promise<string | null> {
  const [path] = pathsOf(await openDialog({ title: "Where do you do the work for this?", directory: true }));
  return path === undefined ? null : workApi.link(assignmentId, path);
}
