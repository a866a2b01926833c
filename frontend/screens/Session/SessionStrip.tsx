import type { CourseModelAssignment } from "../../api";
import type { BackLink } from "../../state";
import { BackButton, Button, dueLabel, Pill, relativeDay, Strip } from "../../ui";
import { SessionTimer } from "./SessionTimer";

export interface SessionStripProps {
  back: BackLink;
  title: string;
  assignment: CourseModelAssignment | null;
  /** While the session runs: when it started, and its end button. */
  running: { startedAt: number; onEnd: () => void; endDisabled: boolean } | null;
}

const dueText = (due: string) => ` · due ${dueLabel(due)} · ${relativeDay(due)}`;

/** The session's top strip: the way back, what the session is, and its timer and end. */
export function SessionStrip({ back, title, assignment, running }: SessionStripProps) {
  return (
    <Strip>
      <BackButton label={back.label} onClick={back.onClick} />
      <h1 className="who" title={title}>
        {title}
      </h1>
      {assignment && (
        <Pill icon="file">
          {assignment.name}
          {assignment.due ? dueText(assignment.due) : ""}
        </Pill>
      )}
      <span className="spacer" />
      {running && (
        <>
          <SessionTimer since={running.startedAt} />
          <Button icon="check" disabled={running.endDisabled} onClick={running.onEnd}>
            End session
          </Button>
        </>
      )}
    </Strip>
  );
}
