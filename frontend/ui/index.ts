export * from "./components";
export * from "./format";
export { icons } from "./art/icons";
export type { IconName } from "./art/icons";
export { doodleLibrary, doodleDrawing } from "./art/doodles";
export type { Doodle } from "./art/doodles";
export { DoodleThumbs } from "./art/DoodleThumbs";
