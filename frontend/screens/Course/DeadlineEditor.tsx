// Adding or correcting a deadline; a failure is told and what was typed stays.
import { useEffect, useId, useState } from "react";
import { courseModelApi, errorText, type Assessment, type CourseModel } from "../../api";
import { useApp } from "../../state";
import { Button, Dialog, FieldLabel, Icon, SelectField, TextField } from "../../ui";
import { DateTextField } from "./DateTextField";
import {
  canSave,
  datesReadable,
  deadlineEdit,
  deadlineForm,
  kindOptions,
  timeWithoutDate,
  type DeadlineForm,
} from "./deadline_form";

export function DeadlineEditor({
  courseId,
  assessment,
  model,
  onClose,
}: {
  courseId: number;
  /** The deadline to correct, or null for a new one. */
  assessment: Assessment | null;
  model: CourseModel;
  onClose: () => void;
}) {
  const { bumpModel } = useApp();
  const [form, setForm] = useState<DeadlineForm>(() => deadlineForm(assessment, model));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [checked, setChecked] = useState(false);
  const ids = {
    name: useId(),
    kind: useId(),
    weight: useId(),
    date: useId(),
    time: useId(),
    folder: useId(),
    hint: useId(),
  };
  useEffect(() => document.getElementById(ids.name)?.focus(), [ids.name]);
  const change = (part: Partial<DeadlineForm>) => setForm((old) => ({ ...old, ...part }));
  const timeAlone = timeWithoutDate(form);

  // A failure is told once, in the dialog.
  const fail = (failure: unknown) => setError(errorText(failure));
  const save = async () => {
    if (!canSave(form)) return;
    if (!datesReadable(form)) {
      setChecked(true);
      return;
    }
    setSaving(true);
    setError(null);
    try {
      await courseModelApi.editAssessment(deadlineEdit(form, assessment?.id ?? null, courseId));
      bumpModel();
      onClose();
    } catch (failure) {
      fail(failure);
      setSaving(false);
    }
  };
  const remove = async () => {
    if (!assessment) return;
    setSaving(true);
    try {
      await courseModelApi.deleteAssessment(assessment.id);
      bumpModel();
      onClose();
    } catch (failure) {
      fail(failure);
      setSaving(false);
    }
  };

  return (
    <Dialog
      title={assessment ? `Edit ${assessment.title}` : "Add a deadline"}
      onClose={saving ? null : onClose}
      actions={
        <>
          {assessment && (
            <Button
              variant="quiet"
              icon="trash"
              className="deadline-delete danger"
              disabled={saving}
              onClick={() => void remove()}
            >
              Delete
            </Button>
          )}
          <Button variant="quiet" onClick={onClose}>
            Cancel
          </Button>
          <Button
            variant="primary"
            icon="check"
            loading={saving}
            disabled={!canSave(form)}
            aria-describedby={timeAlone ? ids.hint : undefined}
            onClick={() => void save()}
          >
            {assessment ? "Save" : "Add deadline"}
          </Button>
        </>
      }
    >
      <div className="deadline-grid">
        <div className="wide">
          <FieldLabel htmlFor={ids.name}>Name</FieldLabel>
          <TextField
            id={ids.name}
            value={form.name}
            placeholder="Problem Set 7"
            onChange={(e) => change({ name: e.target.value })}
          />
        </div>
        <div>
          <FieldLabel htmlFor={ids.kind}>Kind</FieldLabel>
          <SelectField
            id={ids.kind}
            value={form.kind}
            options={kindOptions(form.kind)}
            onChange={(kind) => change({ kind })}
          />
        </div>
        <div>
          <FieldLabel htmlFor={ids.weight}>Weight (optional)</FieldLabel>
          <TextField
            id={ids.weight}
            value={form.weight}
            placeholder="10%"
            onChange={(e) => change({ weight: e.target.value })}
          />
        </div>
        <div>
          <FieldLabel htmlFor={ids.date}>Due date</FieldLabel>
          <DateTextField
            id={ids.date}
            kind="date"
            value={form.date}
            checked={checked}
            onChange={(date) => change({ date })}
          />
        </div>
        <div>
          <FieldLabel htmlFor={ids.time}>Time (optional)</FieldLabel>
          <DateTextField
            id={ids.time}
            kind="time"
            value={form.time}
            checked={checked}
            onChange={(time) => change({ time })}
          />
        </div>
        <div className="wide">
          <FieldLabel htmlFor={ids.folder}>Assignment folder</FieldLabel>
          <SelectField
            id={ids.folder}
            value={form.folder}
            onChange={(folder) => change({ folder })}
            options={[["", "None"], ...model.assignments.map((a) => [String(a.id), a.name] as const)]}
          />
        </div>
      </div>
      {timeAlone && (
        <p className="caption deadline-hint" id={ids.hint}>
          Add a date for that time, or clear the time.
        </p>
      )}
      {error && (
        <p className="status-line bad deadline-error" role="alert">
          <Icon name="x" />
          {error}
        </p>
      )}
    </Dialog>
  );
}
