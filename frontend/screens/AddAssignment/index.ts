export { AddAssignmentDialog } from "./AddAssignmentDialog";
