// What an assignment session shows beside the board: the assignment's entry in the course
// model (name, due date, questions), its milestones for the count, and its open notes.
// Background loads: a failure keeps the last good value and goes to the error reports.
import { useEffect, useState } from "react";
import { courseModelApi, setupApi, workApi, type CourseModelAssignment, type Milestone } from "../../api";
import { useAppValue } from "../../state";
import { reportQuietly } from "./session_turns";

/** The session's assignment as the course model has it, reloaded whenever the model may have changed. */
export function useAssignmentEntry(courseId: number, assignmentId: number | null): CourseModelAssignment | null {
  const modelVersion = useAppValue((state) => state.modelVersion);
  const [entry, setEntry] = useState<CourseModelAssignment | null>(null);
  useEffect(() => {
    if (assignmentId === null) return;
    let current = true;
    courseModelApi.model(courseId).then((model) => {
      if (current) setEntry(model.assignments.find((assignment) => assignment.id === assignmentId) ?? null);
    }, reportQuietly);
    return () => {
      current = false;
    };
  }, [courseId, assignmentId, modelVersion]);
  return entry;
}

/** The assignment's milestones, loaded when the assignment or its current milestone changes. */
export function useMilestones(assignmentId: number | null, currentId: number | null): Milestone[] {
  const [milestones, setMilestones] = useState<Milestone[]>([]);
  useEffect(() => {
    if (assignmentId === null) return;
    let current = true;
    setupApi.view(assignmentId).then((state) => {
      if (current && state) setMilestones(state.milestones);
    }, reportQuietly);
    return () => {
      current = false;
    };
  }, [assignmentId, currentId]);
  return milestones;
}

/** How many of the assignment's work notes are open, counted again as the board grows. */
export function useOpenNotes(assignmentId: number | null, itemCount: number): number {
  const [open, setOpen] = useState(0);
  useEffect(() => {
    if (assignmentId === null) return;
    let current = true;
    workApi.notes(assignmentId).then((notes) => {
      if (current) setOpen(notes.filter((note) => note.status === "open").length);
    }, reportQuietly);
    return () => {
      current = false;
    };
  }, [assignmentId, itemCount]);
  return open;
}
