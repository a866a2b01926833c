export { StudyBoard } from "./StudyBoard";
