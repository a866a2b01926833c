export { SessionScreen } from "./SessionScreen";
export type { SessionScreenProps, SessionSlots, ToolsOpening } from "./SessionScreen";
export { SessionRoute } from "./SessionRoute";
