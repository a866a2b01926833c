// Rules of the Assignment screen over milestones and files. No React here.
import type { CourseFile, FileKind, Milestone } from "../../api";
import type { IconName } from "../../ui";

/** `a` taken out and put back at the index `b` had; unchanged when either is missing or they are equal. */
export function moveToPlaceOf(ids: readonly number[], a: number, b: number): number[] {
  const from = ids.indexOf(a);
  const to = ids.indexOf(b);
  if (from < 0 || to < 0 || a === b) return [...ids];
  const moved = ids.filter((id) => id !== a);
  moved.splice(to, 0, a);
  return moved;
}

/** Done milestones, and all but the skipped ones. */
export function milestoneCounts(milestones: readonly Milestone[]): { done: number; total: number } {
  return {
    done: milestones.filter((milestone) => milestone.status === "done").length,
    total: milestones.filter((milestone) => milestone.status !== "skipped").length,
  };
}

/** The milestone the card shows: the selected one, else the current one, else the last. */
export function shownMilestone(milestones: readonly Milestone[], selectedId: number | null): Milestone | null {
  return (
    milestones.find((milestone) => milestone.id === selectedId) ??
    milestones.find((milestone) => milestone.status === "todo") ??
    milestones[milestones.length - 1] ??
    null
  );
}

/** The card's kicker: the milestone's state and place in the plan. */
export function cardKicker(milestone: Milestone, milestones: readonly Milestone[], currentId: number | null): string {
  const place = `${milestones.indexOf(milestone) + 1} of ${milestones.length}`;
  if (milestone.status === "done") return `Done · ${place}`;
  if (milestone.status === "skipped") return `Skipped · ${place}`;
  return milestone.id === currentId ? `Now · ${place}` : place;
}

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
