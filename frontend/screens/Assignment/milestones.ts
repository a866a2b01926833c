// Rules of the Plan tab over the milestones. No React here.
import type { Milestone } from "../../api";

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

/** `id` moved one place up (-1) or down (1); unchanged when there is no neighbour that way. */
export function moveByStep(ids: readonly number[], id: number, step: -1 | 1): number[] {
  const neighbour = ids[ids.indexOf(id) + step];
  return neighbour === undefined ? [...ids] : moveToPlaceOf(ids, id, neighbour);
}

/** What the Milestones block says while a finished milestone tidies the course notes. */
export function tidyingLine(title: string, waiting: number): string {
  const queued = waiting > 0 ? ` ${waiting === 1 ? "1 change" : `${waiting} changes`} waiting.` : "";
  return `Tidying your course notes after “${title}”.${queued}`;
}
