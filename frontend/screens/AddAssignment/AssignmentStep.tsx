// A new assignment folder or an existing assignment, and where the files will be copied.
import { Chip, FieldLabel, Icon, SelectField, TextField, useFocusFirstField } from "../../ui";
import { leaveFieldOnEscape } from "./field_escape";
import type { Intake } from "./use_intake";

export function AssignmentStep({ intake }: { intake: Intake }) {
  const { picked, assignments, mode, setMode, newAssignment, newName, setNewName, existingId, setExistingId } = intake;
  const focus = useFocusFirstField<HTMLDivElement>();
  const choice = typeof picked === "number" && assignments.length > 0;
  return (
    <div className="intake-step" ref={focus}>
      <h1 className="board-display">
        {choice ? "New assignment, or more files for one you have?" : "What’s the assignment called?"}
      </h1>
      {choice && (
        <div className="mode-chips">
          <Chip selected={mode === "new"} onClick={() => setMode("new")}>
            New assignment
          </Chip>
          <Chip selected={mode === "existing"} onClick={() => setMode("existing")}>
            Add to an existing one
          </Chip>
        </div>
      )}
      {newAssignment ? (
        <div key="new">
          <FieldLabel htmlFor="intake-assignment-name">Assignment name</FieldLabel>
          <TextField
            id="intake-assignment-name"
            value={newName}
            onChange={(event) => setNewName(event.target.value)}
            onKeyDown={(event) => {
              if (leaveFieldOnEscape(event)) return;
              if (event.key === "Enter") {
                event.preventDefault();
                intake.primary();
              }
            }}
          />
        </div>
      ) : (
        <div key="existing">
          <FieldLabel htmlFor="intake-assignment">Assignment</FieldLabel>
          <SelectField
            id="intake-assignment"
            value={existingId === null ? "" : String(existingId)}
            onChange={(value) => setExistingId(Number(value))}
            options={assignments.map((entry) => [String(entry.id), entry.name] as const)}
          />
        </div>
      )}
      <p className="caption with-icon">
        <Icon name="lock" />
        <span>
          Copies into <b>{intake.destination}</b>. Your originals stay where they are, and nothing already there is
          replaced.
        </span>
      </p>
      {intake.error && (
        <p className="error-line" role="alert">
          <Icon name="x" />
          {intake.error}
        </p>
      )}
    </div>
  );
}
