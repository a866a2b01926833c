// Courses as list_courses answers them, for the tests of the frame and the app store.
import type { Course } from "../api";

export const course = (id: number, name: string, syllabusFileId: number | null = 1): Course => ({
  id,
  name,
  code: null,
  folder: `/h/${name}`,
  fileCount: 3,
  assignmentCount: 1,
  syllabusFileId,
});
