// Courses as list_courses answers them, and their files as the catalogue lists them, for tests.
import type { Course, CourseFile } from "../api";

export const course = (id: number, name: string, syllabusFileId: number | null = 1): Course => ({
  id,
  name,
  code: null,
  folder: `/h/${name}`,
  fileCount: 3,
  assignmentCount: 1,
  syllabusFileId,
});

/** A text file of assignment 7 in course 3, as the catalogue lists it. */
export const courseFile = (id: number, relPath: string, extra: Partial<CourseFile> = {}): CourseFile => ({
  id,
  courseId: 3,
  assignmentId: 7,
  relPath,
  name: relPath.split("/").pop()!,
  ext: relPath.split(".").pop()!,
  kind: "text",
  size: 120,
  modified: 0,
  isSyllabus: false,
  ...extra,
});
