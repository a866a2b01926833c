// The steps of a new class: its name (and folder), then its syllabus.
import { Button, FieldLabel, fileSize, Icon, TextField, useFocusFirstField } from "../../ui";
import { leaveFieldOnEscape } from "./field_escape";
import type { Intake } from "./use_intake";

export function NameStep({ intake }: { intake: Intake }) {
  const { className, setClassName, managed, classFolder, ownFolder } = intake;
  const focus = useFocusFirstField<HTMLDivElement>();
  return (
    <div className="intake-step" ref={focus}>
      <h1 className="board-display">What’s the new class called?</h1>
      <div>
        <FieldLabel htmlFor="intake-class-name">Class name</FieldLabel>
        <TextField
          id="intake-class-name"
          value={className}
          placeholder="e.g. COMP3301 · Operating Systems"
          onChange={(event) => setClassName(event.target.value)}
          onKeyDown={(event) => {
            if (leaveFieldOnEscape(event)) return;
            if (event.key === "Enter") {
              event.preventDefault();
              intake.primary();
            }
          }}
        />
      </div>
      {managed ? (
        <p className="caption with-icon">
          <Icon name="folder" />
          <span>
            I’ll make <b>{classFolder}</b> for it.
          </span>
        </p>
      ) : (
        <div className="own-folder">
          <Button icon="folder" onClick={() => void intake.chooseFolder()}>
            {ownFolder === null ? "Choose its folder" : "Change folder"}
          </Button>
          {ownFolder !== null && <span className="caption">{ownFolder}</span>}
        </div>
      )}
    </div>
  );
}

const REASONS: ReadonlyArray<readonly [string, string]> = [
  ["Units and topics", "so lessons follow the order your course teaches"],
  ["Deadlines", "so the plan fits around due dates and exams"],
  ["Grading", "so effort goes where the marks are"],
];

export function SyllabusStep({ intake }: { intake: Intake }) {
  const { syllabus, setSyllabus } = intake;
  return (
    <>
      <h1 className="board-display">Got the syllabus for it?</h1>
      <p className="body">It’s optional. Your assignment works without it, but with it I can do more.</p>
      <ul className="reasons">
        {REASONS.map(([head, line]) => (
          <li key={head}>
            <b>{head}</b>
            <span className="caption">{line}</span>
          </li>
        ))}
      </ul>
      {syllabus ? (
        <div className="own-folder">
          <span className="chip">
            <Icon name="file" />
            {syllabus.name}
            <span className="caption">{fileSize(syllabus.size)}</span>
          </span>
          <button type="button" className="link" onClick={() => setSyllabus(null)}>
            Remove
          </button>
        </div>
      ) : (
        <div>
          <Button icon="upload" onClick={() => void intake.chooseSyllabus()}>
            Choose the syllabus
          </Button>
        </div>
      )}
    </>
  );
}
