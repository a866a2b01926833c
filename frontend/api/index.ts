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
  inShell,
} from "./shell";
export { checkUpdate } from "./updater";
export type { Update } from "./updater";
export type { DialogFilter, DragPaths, DragPosition, OpenDialogOptions, OpenDialogResult, ShellClient } from "./shell";
export type * from "./types";
export { coursesApi, baseName } from "./courses";
export type { ClassPlace, IntakeTarget } from "./courses";
export { courseModelApi, READ_PROGRESS } from "./course_model";
export { workApi } from "./work";
export { setupApi, firstTodo, openQuestions } from "./setup";
export { sessionApi, itemKeyOf } from "./sessions";
export type { BoardEvent, Rating } from "./sessions";
export { doodleApi, doodleCatalogue, defaultDoodles, doodlesForText } from "./doodles";
export type { DoodleEntry } from "./doodles";
export {
  accountApi,
  errorText,
  errorReportsOn,
  setErrorReports,
  reportError,
  reportFailure,
  installErrorReports,
  scrubReport,
} from "./account";
export type { FeedbackKind } from "./account";
