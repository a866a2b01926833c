export { MiniLessonDialog } from "./MiniLessonDialog";
export type { MiniLessonDialogProps } from "./MiniLessonDialog";
export { currentUnit, firstProtected, lessonSuggestions, MAX_SUGGESTIONS, protectable } from "./suggestions";
