export { LibraryScreen } from "./LibraryScreen";
