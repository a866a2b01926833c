// The board's first block: the course's latest study session, the way back into it, and
// the newest mini-lessons.
import { useState } from "react";
import { errorText, sessionApi, type Course, type Lesson } from "../../api";
import { useApp } from "../../state";
import { Button, Icon, plural, timeAgo } from "../../ui";
import { LoadProblem, useLoad } from "../shared/Course";
import { lastSessionOf } from "./last_session";

export const SHOWN_LESSONS = 3;

function ChalkSketch() {
  return (
    <svg className="chalk-sketch" viewBox="0 0 280 120" width="280" height="120" aria-hidden="true" focusable="false">
      <path d="M24 104 H264 M24 104 V12" />
      <path d="M30 98 C90 96 130 80 170 58 S240 20 258 16" />
    </svg>
  );
}

export function StudyPanel({
  course,
  lessons,
  dueAssignmentId,
  onMake,
}: {
  course: Course;
  lessons: Lesson[] | null;
  dueAssignmentId: number | null;
  onMake: () => void;
}) {
  const { go, toast } = useApp();
  const { value: latest, failed, retry } = useLoad(() => sessionApi.latest(course.id), String(course.id), "reset");
  const [starting, setStarting] = useState(false);
  // A failed load still offers to start studying: starting resumes an open session anyway.
  if (latest === undefined && !failed) return null;

  const open = latest != null && latest.endedAt === null ? latest : null;
  const last = latest != null && open === null ? lastSessionOf(latest) : null;

  const start = async () => {
    setStarting(true);
    try {
      const view = await sessionApi.start(course.id, dueAssignmentId, "course");
      go({ name: "session", courseId: course.id, sessionId: view.id });
    } catch (failure) {
      toast(errorText(failure), "error");
      setStarting(false);
    }
  };

  let story;
  if (open) {
    story = (
      <>
        <p className="board-title">Pick up where you left off</p>
        <p className="body">{plural(open.itemCount, "move")} on the board so far.</p>
      </>
    );
  } else if (latest && last) {
    const checks = last.checks !== 0 ? ` · ${last.checksRight}/${last.checks} checks right` : "";
    story = (
      <>
        <p className="board-title">{last.title}</p>
        {last.did.length > 0 && (
          <ul className="did-lines">
            {last.did.map((line, index) => (
              <li key={index}>
                <Icon name="check" />
                {line}
              </li>
            ))}
          </ul>
        )}
        <p className="caption">
          Last session: {last.minutes} min{checks} · {timeAgo(latest.endedAt ?? latest.startedAt)}
        </p>
      </>
    );
  } else {
    story = (
      <>
        <ChalkSketch />
        <p className="board-title">Ready when you are</p>
        <p className="body">
          Start a study session and I'll take it from here, one step at a time, toward your next assignment.
        </p>
      </>
    );
  }

  return (
    <div className="study-panel">
      <div className="study-story">{story}</div>
      {failed && <LoadProblem text="I couldn’t load your last study session." onRetry={retry} />}
      <div className="study-actions">
        {open ? (
          <Button
            variant="primary"
            icon="play"
            onClick={() => go({ name: "session", courseId: course.id, sessionId: open.id })}
          >
            Continue studying
          </Button>
        ) : (
          <Button variant="primary" icon="play" loading={starting} onClick={() => void start()}>
            Start studying
          </Button>
        )}
        <Button variant="quiet" icon="plus" onClick={onMake}>
          Mini-lesson
        </Button>
      </div>
      {lessons && lessons.length > 0 && (
        <div className="study-lessons">
          <h3 className="kicker">Mini-lessons</h3>
          <ul>
            {lessons.slice(0, SHOWN_LESSONS).map((lesson) => (
              <li key={lesson.id}>
                <button
                  type="button"
                  className="list-row"
                  onClick={() => go({ name: "lesson", courseId: course.id, lessonId: lesson.id })}
                >
                  <Icon name="book" />
                  <span className="row-title">{lesson.title}</span>
                  <span className="caption">{timeAgo(lesson.createdAt)}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
