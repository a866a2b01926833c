// The card of one milestone: what it is, when it is done, and what the student can do with it.
import { useState, type FormEvent } from "react";
import type { Milestone, MilestoneEdit } from "../../api";
import { Block, Button, FieldLabel, focusable, TextField, useFocusFirstField } from "../../ui";
import { cardKicker } from "./milestones";

export interface MilestoneCardProps {
  milestone: Milestone;
  milestones: readonly Milestone[];
  currentId: number | null;
  starting: boolean;
  /** Resolves with whether the edit was stored (it may wait behind earlier plan changes). */
  onEdit: (edit: MilestoneEdit) => Promise<boolean>;
  onMove: (step: -1 | 1) => void;
  onDelete: () => void;
  onRestart: () => void;
  onWork: () => void;
}

/** A change of the milestone's state gives its button's place to another: the focus goes to
 * the title of the card then shown (this milestone's, or the next one's when it moved on). */
const shownTitle = () => focusable(document.querySelector<HTMLElement>(".ms-middle .ms-card .board-title"));

function EditForm({
  title,
  doneWhen,
  saving,
  onTitle,
  onDoneWhen,
  onCancel,
  onSave,
}: {
  title: string;
  doneWhen: string;
  /** Saved and waiting to be stored: the texts are read-only until then. */
  saving: boolean;
  onTitle: (text: string) => void;
  onDoneWhen: (text: string) => void;
  onCancel: () => void;
  onSave: () => void;
}) {
  const form = useFocusFirstField<HTMLFormElement>();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!saving) onSave();
  };
  return (
    <form className="ms-edit" ref={form} onSubmit={submit}>
      <div>
        <FieldLabel htmlFor="ms-edit-title">Milestone</FieldLabel>
        <TextField
          id="ms-edit-title"
          onCard
          readOnly={saving}
          value={title}
          onChange={(event) => onTitle(event.target.value)}
        />
      </div>
      <div>
        <FieldLabel htmlFor="ms-edit-done">Done when</FieldLabel>
        <TextField
          id="ms-edit-done"
          onCard
          placeholder="Done when…"
          readOnly={saving}
          value={doneWhen}
          onChange={(event) => onDoneWhen(event.target.value)}
        />
      </div>
      <div className="ms-actions">
        <span className="spacer" />
        <Button variant="quiet" disabled={saving} onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" loading={saving}>
          Save
        </Button>
      </div>
    </form>
  );
}

export function MilestoneCard({
  milestone,
  milestones,
  currentId,
  starting,
  onEdit,
  onMove,
  onDelete,
  onRestart,
  onWork,
}: MilestoneCardProps) {
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [title, setTitle] = useState(milestone.title);
  const [doneWhen, setDoneWhen] = useState(milestone.doneWhen);
  const place = milestones.indexOf(milestone);
  const current = milestone.id === currentId;
  const todo = milestone.status === "todo";

  const tools = (
    <span className="ms-tools">
      <Button
        variant="icon-only"
        icon="down"
        className="turned"
        aria-label="Move up"
        title="Move up"
        disabled={place <= 0}
        onClick={() => onMove(-1)}
      />
      <Button
        variant="icon-only"
        icon="down"
        aria-label="Move down"
        title="Move down"
        disabled={place >= milestones.length - 1}
        onClick={() => onMove(1)}
      />
      <Button
        variant="icon-only"
        icon="pen"
        aria-label="Edit"
        title="Edit"
        aria-expanded={editing}
        disabled={saving}
        onClick={() => setEditing((open) => !open)}
      />
      <Button
        variant="icon-only"
        icon="trash"
        className="danger"
        aria-label="Delete"
        title="Delete"
        onClick={onDelete}
      />
    </span>
  );

  return (
    <Block
      className={`ms-card ${milestone.status}`}
      kicker={cardKicker(milestone, milestones, currentId)}
      aside={tools}
    >
      {editing ? (
        <EditForm
          title={title}
          doneWhen={doneWhen}
          onTitle={setTitle}
          onDoneWhen={setDoneWhen}
          onCancel={() => setEditing(false)}
          saving={saving}
          onSave={() => {
            setSaving(true);
            void onEdit({ id: milestone.id, title, doneWhen }).then((stored) => {
              setSaving(false);
              if (stored) setEditing(false);
            });
          }}
        />
      ) : (
        <div className="ms-view">
          <h3 className="board-title">{milestone.title}</h3>
          {milestone.detail && <p className="body">{milestone.detail}</p>}
          {milestone.doneWhen && (
            <div>
              <p className="kicker">Done when</p>
              <p className="board-note">{milestone.doneWhen}</p>
            </div>
          )}
          {milestone.concepts.length > 0 && (
            <ul className="ms-concepts" aria-label="Concepts">
              {milestone.concepts.map((concept) => (
                <li key={concept} className="tag">
                  {concept}
                </li>
              ))}
            </ul>
          )}
          <div className="ms-actions">
            <span className="ms-actions-group">
              <Button variant="quiet" icon="refresh" onClick={onRestart}>
                Restart milestone
              </Button>
              {todo && (
                <Button
                  variant="quiet"
                  focusNext={shownTitle}
                  onClick={() => void onEdit({ id: milestone.id, status: "skipped" })}
                >
                  Skip
                </Button>
              )}
            </span>
            <span className="ms-actions-group">
              {todo && (
                <Button
                  variant={current ? "quiet" : "secondary"}
                  icon="check"
                  focusNext={shownTitle}
                  onClick={() => void onEdit({ id: milestone.id, status: "done" })}
                >
                  Mark done
                </Button>
              )}
              {current && (
                <Button variant="primary" icon="play" loading={starting} onClick={onWork}>
                  Work on this
                </Button>
              )}
              {milestone.status === "done" && (
                <Button focusNext={shownTitle} onClick={() => void onEdit({ id: milestone.id, status: "todo" })}>
                  Not done yet
                </Button>
              )}
              {milestone.status === "skipped" && (
                <Button focusNext={shownTitle} onClick={() => void onEdit({ id: milestone.id, status: "todo" })}>
                  Bring it back
                </Button>
              )}
            </span>
          </div>
        </div>
      )}
    </Block>
  );
}
