// The Study board: a course's study overview, with the way into a study session.
import { useState } from "react";
import { coursesApi, sessionApi, type CourseModel } from "../../api";
import { useApp } from "../../state";
import {
  Block,
  Button,
  Chip,
  daysFromToday,
  dueLabel,
  Icon,
  nextDeadline,
  Pill,
  plural,
  relativeDay,
  Strip,
} from "../../ui";
import { CourseHeader, useCourseModel, useLessons, useLoaded } from "../shared/Course";
import { MiniLessonDialog } from "../shared/MiniLesson";
import { AssignmentsBlock, FlashcardsBlock, SyllabusBlock } from "./board_blocks";
import { StudyPanel } from "./StudyPanel";
import "./board.css";

/** The assignment a course session works toward: the next deadline's, else the first with questions. */
function dueAssignment(model: CourseModel | null, deadlineId: number | null) {
  if (!model) return null;
  const linked = deadlineId === null ? undefined : model.assignments.find((a) => a.assessmentId === deadlineId);
  return linked ?? model.assignments.find((a) => a.questions.length > 0) ?? null;
}

export function StudyBoard({ courseId }: { courseId: number }) {
  const { courses, go, openIntake } = useApp();
  const course = courses.find((entry) => entry.id === courseId)!;
  const model = useCourseModel(courseId);
  const lessons = useLessons(courseId);
  const assignments = useLoaded(() => coursesApi.listAssignments(courseId), `${courseId}:${course.fileCount}`);
  const dueCards = useLoaded(() => sessionApi.dueCount(courseId), String(courseId)) ?? 0;
  const [making, setMaking] = useState(false);

  const deadline = model ? nextDeadline(model) : null;
  const linked = deadline && model ? (model.assignments.find((a) => a.assessmentId === deadline.id) ?? null) : null;
  const target = dueAssignment(model, deadline?.id ?? null);

  return (
    <div className="screen with-tray study-board">
      <Strip>
        <CourseHeader course={course} tab="board" />
        {deadline?.due && (
          <Pill
            className="deadline-pill"
            icon="clock"
            tone={daysFromToday(deadline.due) <= 3 ? "due" : undefined}
            onClick={() =>
              linked ? go({ name: "assignment", courseId, assignmentId: linked.id }) : go({ name: "course", courseId })
            }
          >
            <span className="pill-text">
              <b className="pill-title">{deadline.title}</b>
              <span className="pill-date">{` · due ${dueLabel(deadline.due)}`}</span>
              <span className="pill-count">{` · ${relativeDay(deadline.due)}`}</span>
            </span>
          </Pill>
        )}
        {linked && linked.questions.length > 0 && <Pill>{plural(linked.questions.length, "question")}</Pill>}
        <span className="spacer" />
        <Button variant="quiet" icon="plus" onClick={() => void openIntake(courseId)}>
          Add assignment
        </Button>
      </Strip>
      <div className="study-grid">
        <Block kicker="On the board" aria-label="On the board" className="board-panel">
          <StudyPanel
            course={course}
            lessons={lessons}
            dueAssignmentId={target?.id ?? null}
            onMake={() => setMaking(true)}
          />
        </Block>
        <AssignmentsBlock course={course} assignments={assignments} model={model} />
        <SyllabusBlock course={course} model={model} />
        <FlashcardsBlock dueCards={dueCards} />
      </div>
      <div className="tray study-tray">
        <div className="field tray-ask">
          <Icon name="chat" />
          <span>Start a study session to ask me things</span>
          <kbd className="kbd">Ctrl K</kbd>
        </div>
        <Chip icon="plus" onClick={() => setMaking(true)}>
          Mini-lesson
        </Chip>
        <Chip icon="cards" disabled={dueCards === 0} onClick={() => go({ name: "cards" })}>
          Review cards
        </Chip>
      </div>
      {making && <MiniLessonDialog courseId={courseId} model={model} onClose={() => setMaking(false)} />}
    </div>
  );
}
