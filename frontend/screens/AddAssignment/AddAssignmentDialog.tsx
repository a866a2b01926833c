// Turns files the student picked or dropped into an assignment of one of their classes.
import { useState } from "react";
import type { PathInfo } from "../../api";
import { Button, tabStops, Takeover, TakeoverBody, TakeoverHeader } from "../../ui";
import { AssignmentStep } from "./AssignmentStep";
import { ClassStep } from "./ClassStep";
import { DoneStep } from "./DoneStep";
import { LeaveBox } from "./LeaveBox";
import { NameStep, SyllabusStep } from "./NewClassSteps";
import { useIntake, type IntakeProps } from "./use_intake";
import "./add_assignment.css";

// Each set of files the dialog is opened with (a new drop while it is open, too) starts it over.
const openings = new WeakMap<readonly PathInfo[], number>();
let lastOpening = 0;
function openingOf(files: readonly PathInfo[]): number {
  let opening = openings.get(files);
  if (opening === undefined) {
    opening = ++lastOpening;
    openings.set(files, opening);
  }
  return opening;
}

export function AddAssignmentDialog(props: IntakeProps) {
  return <IntakeDialog key={openingOf(props.files)} {...props} />;
}

/** Back on the first step goes with it: the focus goes to the step's chosen class, else its first control. */
function stepChoice(): HTMLElement | null {
  const step = document.querySelector<HTMLElement>(".takeover .takeover-body");
  if (!step) return null;
  return step.querySelector<HTMLElement>('[aria-pressed="true"]') ?? tabStops(step)[0] ?? null;
}

function IntakeDialog(props: IntakeProps) {
  const intake = useIntake(props);
  const { step, steps, onClose } = intake;
  const [leaving, setLeaving] = useState(false);
  /** Escape and the close button: at once when nothing would be lost, else asked first. */
  const close = () => {
    if (intake.holdsChoices()) setLeaving(true);
    else onClose();
  };

  const index = steps.indexOf(step);
  const body = () => {
    switch (step) {
      case "class":
        return <ClassStep intake={intake} />;
      case "name":
        return <NameStep intake={intake} />;
      case "syllabus":
        return <SyllabusStep intake={intake} />;
      case "assignment":
        return <AssignmentStep intake={intake} />;
      case "done":
        return <DoneStep intake={intake} />;
    }
  };

  const actions = (
    <div className="takeover-actions intake-actions">
      {index > 0 && step !== "done" && (
        <Button variant="quiet" icon="left" focusNext={stepChoice} onClick={intake.back}>
          Back
        </Button>
      )}
      <span className="spacer" />
      {step === "syllabus" && !intake.syllabus && (
        <Button variant="quiet" onClick={intake.next}>
          Add it later
        </Button>
      )}
      <Button variant="primary" disabled={!intake.canGo} loading={intake.busy} onClick={intake.primary}>
        {intake.primaryLabel}
      </Button>
    </div>
  );

  return (
    <Takeover label="Add an assignment" onEscape={step === "done" ? null : close}>
      <TakeoverHeader
        kicker="New assignment"
        trail={{
          label: `Step ${index + 1} of ${steps.length}`,
          marks: steps.map((_, i) => (i === index ? "now" : i < index ? "done" : null)),
        }}
        onClose={step === "done" ? undefined : close}
      />
      {leaving && <LeaveBox onStay={() => setLeaving(false)} onLeave={onClose} />}
      <TakeoverBody stepKey={step} wide foot={actions}>
        {body()}
      </TakeoverBody>
    </Takeover>
  );
}
