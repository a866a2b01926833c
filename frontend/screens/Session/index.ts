export { SessionScreen } from "./SessionScreen";
export type { SessionScreenProps } from "./SessionScreen";
export { SessionRoute } from "./SessionRoute";
