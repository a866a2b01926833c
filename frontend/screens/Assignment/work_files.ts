// How the Files tab lists and shows files, course files and work files alike. No React here.
import type { CourseFile, FileKind } from "../../api";
import type { IconName } from "../../ui";

export const fileKindIcons: Record<FileKind, IconName> = {
  pdf: "file",
  text: "file",
  doc: "book",
  image: "image",
  other: "file",
};

/** The first component of a relative path, and the rest. */
export function splitFirst(relPath: string): [string, string] {
  const at = relPath.search(/[\\/]/);
  return at < 0 ? [relPath, ""] : [relPath.slice(0, at), relPath.slice(at + 1)];
}

/** How the Files list names a work file: by its file name, as the notes on it do, with the
 * folder inside its work folder (if any) as a second line. */
export function workFileLabel(relPath: string): { name: string; folder: string } {
  const inFolder = splitFirst(relPath)[1] || relPath;
  const at = Math.max(inFolder.lastIndexOf("/"), inFolder.lastIndexOf("\\"));
  return at < 0 ? { name: inFolder, folder: "" } : { name: inFolder.slice(at + 1), folder: inFolder.slice(0, at) };
}

/** A work file as the file viewer takes it: made on the spot, read through its own loader. */
export function workFileAsFile(courseId: number, assignmentId: number, relPath: string): CourseFile {
  const name = relPath.split(/[\\/]/).pop() ?? relPath;
  const dot = name.lastIndexOf(".");
  return {
    id: -1,
    courseId,
    assignmentId,
    relPath,
    name,
    ext: dot >= 0 ? name.slice(dot + 1) : "",
    kind: "text",
    size: 0,
    modified: 0,
    isSyllabus: false,
  };
}
