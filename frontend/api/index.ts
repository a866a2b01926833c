export type { InvokeArgs } from "./bridge";
export type { EventHandler, Unlisten } from "./events";
export {
  appVersion,
  appWindow,
  bridgeShell,
  convertFileSrc,
  DRAG_REGION,
  dragEvents,
  installDragRegions,
  invoke,
  listen,
  openDialog,
  openUrl,
  showInFolder,
  installShellClient,
} from "./shell";
export type { DialogFilter, DragPaths, DragPosition, OpenDialogOptions, OpenDialogResult, ShellClient } from "./shell";
