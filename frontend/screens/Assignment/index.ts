export { AssignmentScreen } from "./AssignmentScreen";
