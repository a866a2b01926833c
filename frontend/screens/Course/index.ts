export { CourseScreen } from "./CourseScreen";
