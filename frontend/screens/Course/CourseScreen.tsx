// The Course screen: what I read from the syllabus (units, deadlines, assignment folders),
// for the student to correct; and where a course is read, read again or rescanned.
import { useState } from "react";
import { coursesApi, errorText, type Assessment, type Course, type CourseModel } from "../../api";
import { useApp, withScanNotice } from "../../state";
import { Block, Button, Chip, daysFromToday, dueLabel, EmptyState, Icon, Pill, plural, Strip, timeAgo } from "../../ui";
import {
  AssignmentRow,
  CourseHeader,
  isRead,
  ReadButton,
  ReadingStatus,
  ReadPrompt,
  useCourseModel,
} from "../shared/Course";
import { DeadlineEditor } from "./DeadlineEditor";
import { DeadlineRow } from "./DeadlineRow";
import { UnitCard } from "./UnitCard";
import "./course_screen.css";

type EditorTarget = "new" | Assessment | null;

const isPast = (assessment: Assessment) => assessment.due !== null && daysFromToday(assessment.due) < 0;

function CourseStrip({ course, model }: { course: Course; model: CourseModel | null }) {
  const { refresh, toast, go } = useApp();
  const [rescanning, setRescanning] = useState(false);
  const rescan = async () => {
    setRescanning(true);
    try {
      const scanned = await coursesApi.rescanCourse(course.id);
      await refresh();
      toast(withScanNotice(`Rescanned · ${plural(scanned.fileCount, "file")}`, scanned));
    } catch (failure) {
      toast(errorText(failure), "error");
    } finally {
      setRescanning(false);
    }
  };
  return (
    <Strip>
      <CourseHeader course={course} tab="course" />
      {model?.code && model.title && (
        <Pill>
          {model.title}
          {model.term ? ` · ${model.term}` : ""}
        </Pill>
      )}
      <span className="spacer" />
      {model?.readAt != null && <span className="caption">Read {timeAgo(model.readAt)}</span>}
      {model && isRead(model) && <ReadButton courseId={course.id} again variant="quiet" />}
      <Button variant="quiet" icon="refresh" loading={rescanning} onClick={() => void rescan()}>
        Rescan folder
      </Button>
      {course.syllabusFileId !== null && (
        <Button
          variant="quiet"
          icon="file"
          onClick={() =>
            go({ name: "assignment", courseId: course.id, assignmentId: null, fileId: course.syllabusFileId! })
          }
        >
          Syllabus
        </Button>
      )}
    </Strip>
  );
}

function Deadlines({
  course,
  model,
  onEdit,
}: {
  course: Course;
  model: CourseModel;
  onEdit: (target: EditorTarget) => void;
}) {
  const { go } = useApp();
  const [showPast, setShowPast] = useState(false);
  const upcoming = model.assessments.filter((assessment) => !isPast(assessment));
  const past = model.assessments.filter(isPast);
  const linkOf = (assessment: Assessment) => model.assignments.find((a) => a.assessmentId === assessment.id);
  const open = (assignmentId: number) => () => go({ name: "assignment", courseId: course.id, assignmentId });
  return (
    <Block
      kicker="Coming up"
      aria-label="Coming up"
      className="course-deadlines"
      aside={
        <Button variant="quiet" icon="plus" onClick={() => onEdit("new")}>
          Add
        </Button>
      }
    >
      {upcoming.length === 0 && (
        <EmptyState title="Nothing due">Deadlines from your syllabus show up here. Add any I missed.</EmptyState>
      )}
      <ul className="due-list">
        {upcoming.map((assessment) => {
          const linked = linkOf(assessment);
          return (
            <DeadlineRow
              key={assessment.id}
              assessment={assessment}
              folderName={linked?.name}
              onEdit={() => onEdit(assessment)}
              onOpen={linked ? open(linked.id) : undefined}
            />
          );
        })}
      </ul>
      {past.length > 0 && (
        <Chip className="past-toggle" onClick={() => setShowPast((shown) => !shown)} selected={showPast}>
          {showPast ? `Hide ${past.length} past` : `Show ${past.length} past`}
        </Chip>
      )}
      {showPast && (
        <ul className="due-list">
          {past.map((assessment) => (
            <DeadlineRow key={assessment.id} assessment={assessment} onEdit={() => onEdit(assessment)} />
          ))}
        </ul>
      )}
    </Block>
  );
}

function Assignments({ course, model }: { course: Course; model: CourseModel }) {
  return (
    <Block kicker="Assignments" aria-label="Assignments" className="course-assignments">
      {model.assignments.length === 0 ? (
        <p className="caption">No assignment folders yet.</p>
      ) : (
        <ul className="course-list">
          {model.assignments.map((assignment) => (
            <li key={assignment.id}>
              <AssignmentRow
                courseId={course.id}
                assignmentId={assignment.id}
                name={assignment.name}
                caption={
                  <>
                    {assignment.read ? `${plural(assignment.questions.length, "question")} read` : "not read yet"}
                    {assignment.due ? ` · due ${dueLabel(assignment.due)}` : ""}
                  </>
                }
                end={<Icon name="right" />}
              />
            </li>
          ))}
        </ul>
      )}
    </Block>
  );
}

export function CourseScreen({ courseId }: { courseId: number }) {
  const { courses } = useApp();
  const course = courses.find((entry) => entry.id === courseId)!;
  const model = useCourseModel(courseId);
  const [editor, setEditor] = useState<EditorTarget>(null);

  let body = null;
  if (model && !isRead(model)) {
    body = (
      <div className="course-unread">
        <Block kicker="Course">
          <ReadPrompt courseId={courseId} />
        </Block>
      </div>
    );
  } else if (model) {
    body = (
      <div className="course-body">
        <Block kicker="Units" aria-label="Units" aside={String(model.units.length)} className="course-units">
          <ReadingStatus courseId={courseId} />
          {model.units.length === 0 && (
            <EmptyState title="No units found">
              The syllabus didn't list topics I could find. Read again, or check the syllabus file.
            </EmptyState>
          )}
          {model.units.map((unit, index) => (
            <UnitCard key={unit.id} unit={unit} number={index + 1} />
          ))}
        </Block>
        <div className="course-side">
          <Deadlines course={course} model={model} onEdit={setEditor} />
          <Assignments course={course} model={model} />
        </div>
      </div>
    );
  }

  return (
    <div className="screen no-tray course-screen">
      <CourseStrip course={course} model={model} />
      {body}
      {editor !== null && model && (
        <DeadlineEditor
          courseId={courseId}
          assessment={editor === "new" ? null : editor}
          model={model}
          onClose={() => setEditor(null)}
        />
      )}
    </div>
  );
}
