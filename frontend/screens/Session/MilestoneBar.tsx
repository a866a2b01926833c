import type { Milestone } from "../../api";
import { Block, Icon, plural } from "../../ui";

/** "Tests pass" reads "tests pass" after "Done when"; "API works" keeps its capital. */
function lowerFirst(text: string): string {
  return /^\p{Lu}\p{Ll}/u.test(text) ? text[0].toLowerCase() + text.slice(1) : text;
}

export interface MilestoneBarProps {
  milestone: Milestone | null;
  /** Its place in the assignment's milestones (1-based), or 0 while they load. */
  n: number;
  of: number;
  notes: number;
  onNotes: () => void;
}

/** The assignment's current milestone above the board. */
export function MilestoneBar({ milestone, n, of, notes, onNotes }: MilestoneBarProps) {
  if (!milestone) {
    return (
      <Block kicker="All milestones done" className="milestone-bar">
        <p className="body">Review, polish, or call it here.</p>
      </Block>
    );
  }
  const notesLink =
    notes > 0 ? (
      <button type="button" className="link milestone-notes" onClick={onNotes}>
        <Icon name="bulb" />
        {plural(notes, "note")} on your work
      </button>
    ) : undefined;
  return (
    <Block kicker={n > 0 ? `Milestone ${n} of ${of}` : "Milestone"} aside={notesLink} className="milestone-bar">
      <p className="board-title">{milestone.title}</p>
      {milestone.doneWhen && <p className="caption">Done when {lowerFirst(milestone.doneWhen)}</p>}
    </Block>
  );
}
