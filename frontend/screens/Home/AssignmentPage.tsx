// One Home page: what comes next for one assignment, and the one button that moves it on.
import { useState } from "react";
import { errorText, firstTodo, sessionApi, setupApi, type SetupState } from "../../api";
import { useApp } from "../../state";
import { Button, dueLabel, Icon, Pill, relativeDay } from "../../ui";
import { dueSoon, useLoaded } from "../shared/Course";
import { isFinished, type HomeEntry } from "./home_order";
import { PlanDots } from "./PlanDots";

const planned = (setup: SetupState | null | undefined): setup is SetupState =>
  setup?.status === "planned" || setup?.status === "done";

function heroLine(setup: SetupState | null | undefined): string {
  if (setup === undefined) return "";
  if (setup === null) return "Let’s set this one up";
  if (planned(setup)) return firstTodo(setup.milestones)?.title ?? "Every step is done";
  return "Finish setting this one up";
}

export function AssignmentPage({ x }: { x: HomeEntry }) {
  const { go, toast, openSetup } = useApp();
  const { course, a, p } = x;
  const setup = useLoaded(() => setupApi.view(a.id), `${p?.done}:${p?.status}`, "reset");
  const [starting, setStarting] = useState(false);
  const finished = isFinished(x);
  const now = planned(setup) ? firstTodo(setup.milestones) : null;
  const toPlan = () => go({ name: "assignment", courseId: course.id, assignmentId: a.id, tab: "plan" });

  const start = async () => {
    setStarting(true);
    try {
      const view = await sessionApi.start(course.id, a.id, "assignment");
      go({ name: "session", courseId: course.id, sessionId: view.id });
    } catch (failure) {
      toast(errorText(failure), "error");
      setStarting(false);
    }
  };

  let primary = null;
  if (setup !== undefined) {
    if (planned(setup) && now) {
      primary = (
        <Button
          variant="primary"
          className="big"
          icon="play"
          loading={starting}
          data-tip="go"
          onClick={() => void start()}
        >
          Continue
        </Button>
      );
    } else if (planned(setup)) {
      primary = (
        <Button variant="primary" className="big" icon="check" data-tip="go" onClick={toPlan}>
          Review your plan
        </Button>
      );
    } else {
      primary = (
        <Button variant="primary" className="big" icon="play" data-tip="go" onClick={() => openSetup(course.id, a.id)}>
          {setup ? "Finish setup" : "Set up"}
        </Button>
      );
    }
  }

  return (
    <article className="home-page arrive" aria-labelledby={`page-${a.id}`}>
      <p className="kicker page-course" title={course.name}>
        {course.name}
      </p>
      <h2 className="board-title page-name" id={`page-${a.id}`} title={a.name}>
        {a.name}
      </h2>
      {(a.due || finished) && (
        <div className="page-pills">
          {a.due && (
            <Pill icon="clock" tone={dueSoon(a.due) && !finished ? "due" : undefined}>
              due {dueLabel(a.due)} · {relativeDay(a.due)}
            </Pill>
          )}
          {finished && (
            <Pill icon="check" tone="ok">
              Done
            </Pill>
          )}
        </div>
      )}
      <p className="page-hero">{heroLine(setup)}</p>
      {planned(setup) && setup.milestones.length > 0 && <PlanDots milestones={setup.milestones} now={now} />}
      {primary && (
        <div className="page-actions">
          {primary}
          {planned(setup) && (
            <Button variant="quiet" onClick={toPlan}>
              Edit plan <Icon name="right" />
            </Button>
          )}
        </div>
      )}
      {setup !== undefined && !planned(setup) && a.summary && <p className="caption page-summary">{a.summary}</p>}
    </article>
  );
}
