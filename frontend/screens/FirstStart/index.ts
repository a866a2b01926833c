export { FirstStart } from "./FirstStart";
export { exampleFolders } from "./example_folders";
