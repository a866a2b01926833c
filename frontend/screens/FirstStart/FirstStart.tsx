import { useRef, type ComponentType } from "react";
import { setPrefs, useAppValue, usePrefs } from "../../state";
import { Button, useArrivalFocus } from "../../ui";
import { BoardStep } from "./BoardStep";
import { CourseStep } from "./CourseStep";
import { FoldersStep } from "./FoldersStep";
import { WelcomeStep } from "./WelcomeStep";
import { WorkStep } from "./WorkStep";
import "./first_start.css";

const steps: ComponentType[] = [WelcomeStep, WorkStep, FoldersStep, BoardStep, CourseStep];
const LAST = steps.length - 1;

function Trail({ step }: { step: number }) {
  return (
    <ol className="trail" aria-label={`Step ${step + 1} of ${steps.length}`}>
      {steps.map((_, index) => (
        <li key={index} className={index === step ? "now" : index < step ? "done" : undefined} />
      ))}
    </ol>
  );
}

/** The first start: five steps that store the student's choices as they go, then the first course. */
export function FirstStart() {
  const { setupStep, setupDone } = usePrefs();
  const dragOver = useAppValue((state) => state.dragOver);
  const step = setupDone ? LAST : Math.min(Math.max(setupStep, 0), LAST);
  const Step = steps[step];
  const goTo = (next: number) => setPrefs({ setupStep: next });
  // Each step arrives with the focus on its title, so Tab goes on into the step.
  const main = useRef<HTMLElement>(null);
  useArrivalFocus(main, String(step));

  return (
    <main className={dragOver ? "first-start is-over" : "first-start"} ref={main}>
      <Trail step={step} />
      <div className={step === 0 ? "first-col wide" : "first-col"} key={step}>
        <Step />
      </div>
      <div className="first-foot">
        {/* With the first start already done, the last step is all there is to go back to. */}
        {step > 0 && !setupDone && (
          <Button variant="quiet" icon="left" onClick={() => goTo(step - 1)}>
            Back
          </Button>
        )}
        <span className="spacer" />
        {step >= 1 && step <= 3 && (
          <button type="button" className="later" onClick={() => goTo(step + 1)}>
            Decide later
          </button>
        )}
        {step <= 3 && (
          <Button variant="primary" onClick={() => goTo(step + 1)}>
            {step === 0 ? "Set up my desk" : "Continue"}
          </Button>
        )}
      </div>
    </main>
  );
}
