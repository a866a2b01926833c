export { LessonScreen } from "./LessonScreen";
export { sampleLesson } from "./sample_lesson";
