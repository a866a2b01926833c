// Where a student works on one assignment outside a study session: its plan and its files.
import { useEffect, useState } from "react";
import { coursesApi, workApi, type Assignment, type WorkNote } from "../../api";
import { useApp } from "../../state";
import { BackButton, Button, dueLabel, Pill, relativeDay, SegmentedControl, Strip } from "../../ui";
import { useCourseModel } from "../shared/Course";
import { CoachMarks } from "../shared/Tips";
import { FilesView } from "./FilesView";
import { PlanView } from "./PlanView";
import "./assignment.css";

export interface AssignmentScreenProps {
  courseId: number;
  assignmentId: number | null;
  fileId?: number;
  tab?: string;
  noteId?: number;
}

type Tab = "plan" | "files";

export function AssignmentScreen({ courseId, assignmentId, fileId, tab: startTab, noteId }: AssignmentScreenProps) {
  const { courses, backLink, openIntake } = useApp();
  const course = courses.find((entry) => entry.id === courseId);
  const [entry, setEntry] = useState<Assignment | null>(null);
  const [tab, setTab] = useState<Tab>(() =>
    assignmentId === null || fileId !== undefined || noteId !== undefined
      ? "files"
      : startTab === "files"
        ? "files"
        : "plan",
  );
  const [focus, setFocus] = useState<WorkNote | null>(null);
  const model = useCourseModel(courseId);
  const info = model?.assignments.find((assignment) => assignment.id === assignmentId) ?? null;

  const fileCount = course?.fileCount;
  useEffect(() => {
    let live = true;
    coursesApi.listAssignments(courseId).then(
      (list) => live && setEntry(list.find((assignment) => assignment.id === assignmentId) ?? null),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [courseId, fileCount, assignmentId]);

  useEffect(() => {
    if (noteId === undefined || assignmentId === null) return;
    let live = true;
    workApi.notes(assignmentId).then(
      (notes) => live && setFocus(notes.find((note) => note.id === noteId) ?? null),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [noteId, assignmentId]);

  if (!course) return null;
  const back = backLink({ name: "home", courseId }, "Assignments");
  const openNote = (note: WorkNote) => {
    setFocus(note);
    setTab("files");
  };

  return (
    <div className="screen no-tray assignment-screen">
      <Strip>
        <BackButton {...back} />
        <h1 className="who" title={assignmentId === null ? undefined : entry?.name}>
          {assignmentId === null ? "Other course files" : (entry?.name ?? "")}
        </h1>
        {assignmentId !== null && (
          <SegmentedControl
            label="View"
            value={tab}
            options={[
              ["plan", "Plan"],
              ["files", "Files"],
            ]}
            onChange={setTab}
          />
        )}
        {info?.due && (
          <Pill icon="clock">
            due {dueLabel(info.due)} · {relativeDay(info.due)}
          </Pill>
        )}
        <span className="spacer" />
        {tab === "files" && assignmentId !== null && (
          <Button variant="quiet" icon="plus" onClick={() => void openIntake(courseId, assignmentId)}>
            Add files
          </Button>
        )}
      </Strip>
      {tab === "plan" && assignmentId !== null ? (
        <PlanView course={course} assignmentId={assignmentId} info={info} onOpenNote={openNote} />
      ) : (
        <FilesView
          course={course}
          assignmentId={assignmentId}
          fileId={fileId}
          info={info}
          folder={entry?.folder ?? null}
          focus={focus}
          onFocus={setFocus}
        />
      )}
      {tab === "files" && <CoachMarks screen="assignment" />}
    </div>
  );
}
