export { invoke } from "./bridge";
export type { InvokeArgs } from "./bridge";
export { listen } from "./events";
export type { EventHandler, Unlisten } from "./events";
export { appVersion } from "./shell";
