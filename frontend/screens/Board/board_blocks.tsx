// The Study board's blocks beside the panel: assignments, syllabus units and flashcards.
import type { Assignment, Course, CourseModel } from "../../api";
import { useApp } from "../../state";
import { Block, Button, dueLabel, EmptyState, Icon, plural, relativeDay, timeAgo, unitPhase } from "../../ui";
import { AssignmentRow, dueSoon, isRead, ReadPrompt } from "../shared/Course";

export const SHOWN_ASSIGNMENTS = 6;

export function AssignmentsBlock({
  course,
  assignments,
  model,
}: {
  course: Course;
  assignments: Assignment[] | undefined;
  model: CourseModel | null;
}) {
  const { openIntake } = useApp();
  return (
    <Block
      kicker="Assignments"
      aria-label="Assignments"
      className="board-assignments"
      aside={
        <Button variant="quiet" icon="plus" onClick={() => void openIntake(course.id)}>
          Add
        </Button>
      }
    >
      {assignments?.length === 0 && (
        <EmptyState title="No assignments yet">
          Drop an assignment's files anywhere on this window, or use Add. I'll make a folder for it in your course.
        </EmptyState>
      )}
      {assignments && assignments.length > 0 && (
        <ul className="board-list">
          {assignments.slice(0, SHOWN_ASSIGNMENTS).map((assignment) => {
            const read = model?.assignments.find((entry) => entry.id === assignment.id);
            const due = read?.due ?? null;
            return (
              <li key={assignment.id}>
                <AssignmentRow
                  courseId={course.id}
                  assignmentId={assignment.id}
                  name={assignment.name}
                  caption={
                    read?.read ? plural(read.questions.length, "question") : plural(assignment.fileCount, "file")
                  }
                  end={
                    <span className={due && dueSoon(due) ? "caption is-due" : "caption"}>
                      {due ? `due ${relativeDay(due)}` : timeAgo(assignment.modified)}
                    </span>
                  }
                />
              </li>
            );
          })}
        </ul>
      )}
    </Block>
  );
}

export function SyllabusBlock({ course, model }: { course: Course; model: CourseModel | null }) {
  const { go } = useApp();
  const read = model !== null && isRead(model);
  return (
    <Block
      kicker="Syllabus"
      aria-label="Syllabus"
      className="board-syllabus"
      aside={read && model.units.length > 0 ? plural(model.units.length, "unit") : undefined}
    >
      {read && (
        <>
          <ol className="unit-ladder">
            {model.units.map((unit) => {
              const phase = unitPhase(unit);
              return (
                <li key={unit.id} className={`rung is-${phase}`}>
                  <span className="rung-mark" aria-hidden="true">
                    {phase === "done" && <Icon name="check" />}
                  </span>
                  <span className="rung-title">{unit.title}</span>
                  <span className="caption">
                    {phase === "done" ? "✓" : phase === "now" ? "now" : unit.starts ? dueLabel(unit.starts) : ""}
                  </span>
                </li>
              );
            })}
          </ol>
          <Button variant="quiet" onClick={() => go({ name: "course", courseId: course.id })}>
            Units & deadlines <Icon name="right" />
          </Button>
        </>
      )}
      {model !== null && !read && course.syllabusFileId !== null && <ReadPrompt courseId={course.id} />}
      {model !== null && !read && course.syllabusFileId === null && (
        <EmptyState title="No syllabus found">
          Put a file with "syllabus" in its name into the course folder and rescan.
        </EmptyState>
      )}
    </Block>
  );
}

export function FlashcardsBlock({ dueCards }: { dueCards: number }) {
  const { go } = useApp();
  return (
    <Block kicker="Flashcards" aria-label="Flashcards" className="board-cards">
      {dueCards > 0 ? (
        <div className="cards-due">
          <p>
            <span className="num big-number">{dueCards}</span> <span className="caption">due now</span>
          </p>
          <Button icon="cards" onClick={() => go({ name: "cards" })}>
            Review cards
          </Button>
        </div>
      ) : (
        <EmptyState title="Nothing due">
          Cards from your study sessions come back here just before you'd forget them.
        </EmptyState>
      )}
    </Block>
  );
}
