// Home: a flip-through of pages, one per assignment, of one course or of every course.
import { useState } from "react";
import { sessionApi, workApi } from "../../api";
import { useApp, useDoodleSeed, usePrefs } from "../../state";
import { Button, ButtonBase, EmptyState, Icon, Strip, useShortcut } from "../../ui";
import { CourseHeader, LoadProblem, useLoaded } from "../shared/Course";
import { CoachMarks } from "../shared/Tips";
import { AssignmentPage } from "./AssignmentPage";
import { clampIndex, pageCount } from "./home_order";
import { HomeLedge } from "./HomeLedge";
import { SyllabusBar } from "./SyllabusBar";
import { namesText, useHomeAssignments } from "./useHomeAssignments";
import "./home.css";

export function HomeScreen({ courseId }: { courseId: number | null }) {
  const { courses, go, startIntake } = useApp();
  const { syllabusQuiet } = usePrefs();
  const course = courses.find((entry) => entry.id === courseId) ?? null;
  const { entries, failed, retry } = useHomeAssignments(course ? [course] : courses);
  const [index, setIndex] = useState(0);
  const count = entries?.length ?? 0;
  const shown = clampIndex(index, count);
  const page = entries && count > 0 ? entries[shown] : null;
  const dueCards = useLoaded(() => sessionApi.dueCount(course?.id ?? null), String(course?.id ?? null)) ?? 0;
  const notes = useLoaded(page ? () => workApi.notes(page.a.id) : null, String(page?.a.id), "reset");
  const noteCount = notes?.length ?? 0;

  useDoodleSeed(
    page ? `assignment:${page.a.id}` : `home:${course?.id ?? "all"}`,
    page ? page.course.id : (course?.id ?? null),
  );

  const move = (step: -1 | 1) => setIndex(clampIndex(shown + step, count));
  useShortcut((event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return false;
    if (event.key === "ArrowLeft" && shown > 0) {
      move(-1);
      return true;
    }
    if (event.key === "ArrowRight" && shown < count - 1) {
      move(1);
      return true;
    }
    return false;
  });

  const next = entries && shown < count - 1 ? entries[shown + 1] : null;
  const nextLabel = next ? `Next: ${next.a.name}` : "Next assignment";
  const toAssignment = (tab: string) =>
    page && go({ name: "assignment", courseId: page.course.id, assignmentId: page.a.id, tab });

  return (
    <div className="screen no-tray home-board">
      <Strip>
        {course ? <CourseHeader course={course} tab="home" /> : <h1 className="who">Your assignments</h1>}
        <span className="spacer" />
        {page && (
          <Button variant="quiet" icon="folder" onClick={() => toAssignment("files")}>
            Files
          </Button>
        )}
        {page && noteCount > 0 && (
          <Button variant="quiet" icon="pen" onClick={() => toAssignment("files")}>
            Notes · {noteCount}
          </Button>
        )}
        <button
          type="button"
          className="round-add"
          title="Add an assignment"
          aria-label="Add an assignment"
          data-tip="add"
          onClick={() => void startIntake([], course?.id ?? page?.course.id ?? null)}
        >
          <Icon name="plus" size="md" />
        </button>
      </Strip>
      {course && course.syllabusFileId === null && !syllabusQuiet.includes(course.id) && (
        <SyllabusBar course={course} />
      )}
      {failed.length > 0 && (
        <LoadProblem text={`I couldn’t load the assignments of ${namesText(failed)}.`} onRetry={retry} />
      )}
      <div className="flip-area">
        <div className="flip-side">
          {count > 1 && (
            <ButtonBase
              className="flip-arrow"
              aria-label="Previous assignment"
              title="Previous assignment"
              aria-keyshortcuts="ArrowLeft"
              disabled={shown === 0}
              onClick={() => move(-1)}
            >
              <Icon name="left" size="md" />
            </ButtonBase>
          )}
        </div>
        <div className="flip-stage">
          {entries !== null && count === 0 && failed.length === 0 && (
            <EmptyState title="No assignments yet">
              Drop an assignment’s files anywhere on this window, or use the + up top. I’ll ask which class it’s for and
              we’ll set it up together.
            </EmptyState>
          )}
          {count > 1 && (
            <p className="caption page-count" aria-live="polite">
              {pageCount(shown, entries!)}
            </p>
          )}
          {page && <AssignmentPage key={page.a.id} x={page} />}
        </div>
        <div className="flip-side">
          {count > 1 && (
            <ButtonBase
              className="flip-arrow"
              aria-label={nextLabel}
              title={nextLabel}
              aria-keyshortcuts="ArrowRight"
              data-tip="flip"
              disabled={shown >= count - 1}
              onClick={() => move(1)}
            >
              <Icon name="right" size="md" />
            </ButtonBase>
          )}
        </div>
      </div>
      <HomeLedge course={course} dueCards={dueCards} />
      {entries !== null && <CoachMarks screen="home" />}
    </div>
  );
}
