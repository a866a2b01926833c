// What course_model answers: a course read from nothing unless the test says otherwise.
import type { CourseModel, CourseModelAssignment } from "../api";

export const modelAssignment = (
  id: number,
  name: string,
  extra: Partial<CourseModelAssignment> = {},
): CourseModelAssignment => ({
  id,
  name,
  folder: name,
  summary: null,
  questions: [],
  assessmentId: null,
  due: null,
  read: false,
  ...extra,
});

export const courseModel = (extra: Partial<CourseModel> = {}): CourseModel => ({
  title: null,
  code: null,
  term: null,
  readAt: null,
  units: [],
  assessments: [],
  assignments: [],
  ...extra,
});
