// The course-reading controls: they show the reading state the application keeps per
// course, so a reading started anywhere shows everywhere at once.
import { useApp } from "../../../state";
import { Button, EmptyState, focusable, Icon, plural, type ButtonVariant } from "../../../ui";
import { readPercent } from "./reading";

export function ReadButton({
  courseId,
  again,
  variant = "primary",
}: {
  courseId: number;
  again: boolean;
  variant?: ButtonVariant;
}) {
  const { reading, readCourse } = useApp();
  const busy = reading[courseId]?.busy ?? false;
  return (
    <Button
      variant={variant}
      icon={again ? "refresh" : "book"}
      loading={busy}
      focusNext={readingSaid}
      onClick={() => void readCourse(courseId, again)}
    >
      {busy ? "Reading…" : again ? "Read again" : "Read my course"}
    </Button>
  );
}

/**
 * After a reading: what it said (its problems and notes), else the button where it still is,
 * else (the prompt holding it gone with the reading) the screen's title.
 */
function readingSaid(button: Element): HTMLElement | null {
  const said = document.querySelector<HTMLElement>('.screen .reading-status:not([role="status"])');
  if (said) return focusable(said);
  return button.isConnected ? null : focusable(document.querySelector<HTMLElement>(".screen h1"));
}

function StatusLine({ icon, children, tone }: { icon: "x" | "pen"; children: string; tone?: "bad" }) {
  return (
    <p className={tone ? `status-line ${tone}` : "status-line"}>
      <Icon name={icon} />
      {children}
    </p>
  );
}

export function ReadingStatus({ courseId }: { courseId: number }) {
  const state = useApp().reading[courseId];
  if (!state) return null;
  if (state.busy) {
    const { progress } = state;
    const percent = progress ? readPercent(progress) : 0;
    return (
      <div className="reading-status" role="status">
        <p className="status-line">
          <span className="dot wait" aria-hidden="true" />
          {progress?.label ?? "Starting…"}
        </p>
        {progress && (
          <div
            className="progress"
            role="progressbar"
            aria-label="Reading the course"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
          >
            <i style={{ width: `${percent}%` }} />
          </div>
        )}
      </div>
    );
  }
  const { summary, error } = state;
  const said =
    error !== null || (summary !== null && (summary.problems.length + summary.notes.length > 0 || summary.skipped > 0));
  if (!said) return null;
  return (
    <div className="reading-status">
      {error && (
        <StatusLine icon="x" tone="bad">
          {error}
        </StatusLine>
      )}
      {summary?.problems.map((problem, index) => (
        <StatusLine key={`p${index}`} icon="x" tone="bad">
          {problem}
        </StatusLine>
      ))}
      {summary?.notes.map((note, index) => (
        <StatusLine key={`n${index}`} icon="pen">
          {note}
        </StatusLine>
      ))}
      {summary && summary.skipped > 0 && (
        <p className="caption">{plural(summary.skipped, "unchanged assignment")} skipped.</p>
      )}
    </div>
  );
}

export function ReadPrompt({ courseId }: { courseId: number }) {
  return (
    <div className="read-prompt">
      <EmptyState
        title="I haven't read this course yet"
        action={
          <>
            <ReadButton courseId={courseId} again={false} />
            <ReadingStatus courseId={courseId} />
          </>
        }
      >
        I'll read your syllabus and each assignment once — units, concepts, deadlines and the questions you're working
        on — then save them so you can fix anything I get wrong.
      </EmptyState>
    </div>
  );
}
