// One unit of the syllabus, and its form for correcting it.
import { useEffect, useId, useState } from "react";
import { courseModelApi, errorText, type Unit } from "../../api";
import { useApp } from "../../state";
import { Button, dueLabel, FieldLabel, TextField, unitPhase } from "../../ui";
import { readDate, showDate } from "./date_text";
import { DateTextField } from "./DateTextField";

/** "now · until {end}", else "{start} – {end}", else the start alone, else nothing. */
export function unitDates(unit: Pick<Unit, "starts" | "ends">, today?: string): string {
  const ends = unit.ends ? dueLabel(unit.ends) : null;
  if (unitPhase(unit, today) === "now") return ends ? `now · until ${ends}` : "now";
  const starts = unit.starts ? dueLabel(unit.starts) : "";
  return ends ? `${starts} – ${ends}` : starts;
}

function UnitForm({ unit, onDone }: { unit: Unit; onDone: () => void }) {
  const { bumpModel } = useApp();
  const [title, setTitle] = useState(unit.title);
  const [starts, setStarts] = useState(showDate(unit.starts ?? ""));
  const [ends, setEnds] = useState(showDate(unit.ends ?? ""));
  const [checked, setChecked] = useState(false);
  const [concepts, setConcepts] = useState(unit.concepts.map((concept) => concept.name).join(", "));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const ids = { title: useId(), starts: useId(), ends: useId(), concepts: useId() };
  useEffect(() => document.getElementById(ids.title)?.focus(), [ids.title]);

  const save = async () => {
    const [start, end] = [readDate(starts).value, readDate(ends).value];
    if (start === undefined || end === undefined) {
      setChecked(true);
      return;
    }
    setSaving(true);
    setError(null);
    try {
      await courseModelApi.editUnit({
        id: unit.id,
        title,
        starts: start === "" ? null : start,
        ends: end === "" ? null : end,
        concepts: concepts.split(","),
      });
      bumpModel();
      onDone();
    } catch (failure) {
      // A failure is told once, under the form.
      setError(errorText(failure));
      setSaving(false);
    }
  };

  return (
    <form
      className="unit-form"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <div className="wide">
        <FieldLabel htmlFor={ids.title}>Unit</FieldLabel>
        <TextField id={ids.title} value={title} onCard onChange={(e) => setTitle(e.target.value)} />
      </div>
      <div>
        <FieldLabel htmlFor={ids.starts}>Starts</FieldLabel>
        <DateTextField id={ids.starts} kind="date" value={starts} checked={checked} onCard onChange={setStarts} />
      </div>
      <div>
        <FieldLabel htmlFor={ids.ends}>Ends</FieldLabel>
        <DateTextField id={ids.ends} kind="date" value={ends} checked={checked} onCard onChange={setEnds} />
      </div>
      <div className="wide">
        <FieldLabel htmlFor={ids.concepts}>Concepts, separated by commas</FieldLabel>
        <TextField
          id={ids.concepts}
          value={concepts}
          onCard
          error={error}
          onChange={(e) => setConcepts(e.target.value)}
        />
      </div>
      <div className="wide unit-form-actions">
        <Button type="submit" variant="primary" icon="check" loading={saving}>
          Save
        </Button>
        <Button variant="quiet" onClick={onDone}>
          Cancel
        </Button>
      </div>
    </form>
  );
}

export function UnitCard({ unit, number }: { unit: Unit; number: number }) {
  const [editing, setEditing] = useState(false);
  if (editing) {
    return (
      <div className="unit-card is-editing">
        <UnitForm unit={unit} onDone={() => setEditing(false)} />
      </div>
    );
  }
  const dates = unitDates(unit);
  return (
    <div className={`unit-card is-${unitPhase(unit)}`}>
      <span className="unit-number num">{number}</span>
      <div className="unit-body">
        <h3 className="heading">{unit.title}</h3>
        {unit.summary !== "" && <p className="caption">{unit.summary}</p>}
        {unit.concepts.length > 0 && (
          <ul className="unit-tags" aria-label="Concepts">
            {unit.concepts.map((concept) => (
              <li key={concept.id} className="tag">
                {concept.name}
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="unit-side">
        {dates !== "" && <span className="caption">{dates}</span>}
        <Button
          variant="icon-only"
          icon="pen"
          aria-label="Edit unit"
          title="Edit unit"
          onClick={() => setEditing(true)}
        />
      </div>
    </div>
  );
}
