export { WindowFrame } from "./WindowFrame";
export { TitleBar } from "./TitleBar";
export { Rail } from "./Rail";
export { BoardBackground } from "./BoardBackground";
export { useCourseDoodles } from "./doodle_choice";
export { seededRandom } from "./seeded";
export { boardGeometry, anchors } from "./background_geometry";
