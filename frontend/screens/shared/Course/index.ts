import "./course.css";
export { CourseHeader } from "./CourseHeader";
export type { CourseTab } from "./CourseHeader";
export { ReadButton, ReadingStatus, ReadPrompt } from "./Reading";
export { readPercent } from "./reading";
export { isRead, useCourseModel } from "./useCourseModel";
export { useLessons } from "./useLessons";
export { useLoaded } from "./use_loaded";
export type { Keep } from "./use_loaded";
