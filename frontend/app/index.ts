export { AppRoot } from "./AppRoot";
export { ScreenRouter } from "./ScreenRouter";
export { preloadScreens, standInScreens } from "./screens";
export type { ScreenSet } from "./screens";
export * from "./frame";
