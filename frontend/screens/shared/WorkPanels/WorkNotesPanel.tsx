// The student's own notes and the open review notes of the work check, with "Check my work".
import { useState } from "react";
import { baseName, errorText, workApi, type WorkNote } from "../../../api";
import { useApp } from "../../../state";
import { Block, Button, EmptyState, Icon, plural } from "../../../ui";
import { PersonalNotes } from "./PersonalNotes";
import { useOpenNotes } from "./use_open_notes";

export interface WorkNotesPanelProps {
  assignmentId: number;
  /** Opens a note at its file and line. */
  onOpen: (note: WorkNote) => void;
  /** The id of the note to mark as selected. */
  selected?: number | null;
}

/** After a check: the first note it found (none: the button keeps the focus). */
const firstNote = (button: Element) =>
  button.closest(".work-notes")?.querySelector<HTMLElement>(".work-note-place") ?? null;

export function WorkNotesPanel({ assignmentId, onOpen, selected = null }: WorkNotesPanelProps) {
  const { toast, bumpModel } = useApp();
  const [notes, setNotes] = useOpenNotes(assignmentId);
  const [checking, setChecking] = useState(false);

  const check = async () => {
    setChecking(true);
    try {
      const open = await workApi.review(assignmentId);
      setNotes(open);
      toast(open.length === 0 ? "Nothing to flag right now" : `${plural(open.length, "note")} on your work`);
      bumpModel();
    } catch (failure) {
      toast(errorText(failure), "error");
    } finally {
      setChecking(false);
    }
  };

  const resolve = async (id: number) => {
    try {
      await workApi.resolve(id);
      setNotes((list) => list && list.filter((note) => note.id !== id));
    } catch (failure) {
      toast(errorText(failure), "error");
    }
  };

  return (
    <Block
      kicker="Notes on your work"
      className="work-notes"
      aside={
        <Button variant="quiet" icon="search" loading={checking} focusNext={firstNote} onClick={() => void check()}>
          Check my work
        </Button>
      }
    >
      <PersonalNotes key={assignmentId} assignmentId={assignmentId} />
      <h3 className="kicker">Ardel notes</h3>
      {notes !== null && notes.length === 0 && (
        <EmptyState title="No notes yet">
          Use Check my work when you’ve written something. I’ll point at the exact line to look at — never the answer,
          and never in your file.
        </EmptyState>
      )}
      {notes?.map((note) => (
        <article key={note.id} className={`work-note ${note.kind}${note.id === selected ? " is-selected" : ""}`}>
          <button type="button" className="work-note-place" title={note.relPath} onClick={() => onOpen(note)}>
            <Icon name="file" />
            {`${baseName(note.relPath)}:${note.line}`}
          </button>
          <p className="work-note-text">{note.text}</p>
          <Button
            variant="icon-only"
            icon="check"
            aria-label="Mark as dealt with"
            title="Mark as dealt with"
            onClick={() => void resolve(note.id)}
          />
        </article>
      ))}
      <p className="caption work-notes-foot">
        <Icon name="lock" />
        Notes live in the app, not your files.
      </p>
    </Block>
  );
}
