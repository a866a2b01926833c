// The plan the setup made: the student's part and the milestones, to accept or change.
import { Button, Icon } from "../../ui";
import { doneWhenTail } from "./setup_flow";
import type { SetupFlow } from "./use_setup";

export function PlanStep({ flow }: { flow: SetupFlow }) {
  const { setup } = flow;
  if (!setup) return null;
  const summary = typeof setup.scope?.summary === "string" ? setup.scope.summary : "";
  return (
    <>
      <p className="kicker">Your part</p>
      {summary && <h1 className="board-display">{summary}</h1>}
      <ol className="setup-plan" aria-label="Milestones">
        {setup.milestones.map((milestone, i) => (
          <li key={milestone.id} style={{ animationDelay: `${300 + 110 * i}ms` }}>
            <span className={milestone.status === "done" ? "plan-num done" : "plan-num"}>
              {milestone.status === "done" ? <Icon name="check" /> : i + 1}
            </span>
            <span className="plan-text">
              <b>{milestone.title}</b>
              {milestone.doneWhen.trim() !== "" && (
                <span className="caption">Done when {doneWhenTail(milestone.doneWhen)}</span>
              )}
            </span>
          </li>
        ))}
      </ol>
      <div className="takeover-actions">
        <Button variant="quiet" icon="pen" onClick={flow.changeAnswers} disabled={setup.questions.length === 0}>
          Change my answers
        </Button>
        <span className="spacer" />
        <Button variant="primary" icon="check" onClick={flow.accept}>
          Looks right
        </Button>
      </div>
    </>
  );
}
