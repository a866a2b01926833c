// The course model, its reading and its lessons.
import { invoke, listen } from "./shell";
import type { Unlisten } from "./events";
import type {
  AssessmentEdit,
  CourseModel,
  CourseReadReport,
  GeneratedLesson,
  Lesson,
  ReadProgress,
  UnitEdit,
} from "./types";

/** The event `read_course` sends before each of its steps. */
export const READ_PROGRESS = "read-progress";

export const courseModelApi = {
  model: (courseId: number) => invoke<CourseModel>("course_model", { courseId }),
  read: (courseId: number, force = false) => invoke<CourseReadReport>("read_course", { courseId, force }),
  /** Follows every reading, whoever started it. */
  onProgress: (handler: (progress: ReadProgress) => void): Promise<Unlisten> =>
    listen<ReadProgress>(READ_PROGRESS, handler),
  editUnit: (edit: UnitEdit) => invoke<null>("edit_unit", { edit }),
  editAssessment: (edit: AssessmentEdit) => invoke<number>("edit_assessment", { edit }),
  deleteAssessment: (id: number) => invoke<null>("delete_assessment", { id }),
  generateLesson: (courseId: number, topic: string, assignmentId: number | null) =>
    invoke<GeneratedLesson>("generate_lesson", { courseId, topic, assignmentId }),
  lessons: (courseId: number) => invoke<Lesson[]>("list_lessons", { courseId }),
  lesson: (id: string) => invoke<Lesson | null>("get_lesson", { id }),
  assessmentKinds: ["assignment", "quiz", "exam", "project", "lab", "reading", "other"] as const,
};
