export { AppProvider, useApp, useAppValue } from "./app";
export type { AppState, BackLink } from "./app";
export { AppStore, TOAST_MS, dropHints } from "./app_store";
export type { AppSnapshot, Intake, PhotoDrop, ReadingState, SetupRequest } from "./app_store";
export type { ToastKind } from "../ui";
export { codingWork, defaultPrefs, getPrefs, loadPrefs, PREFS_KEY, setPrefs, usePrefs } from "./prefs";
export type { Prefs, WorkKind } from "./prefs";
export { goBack, MAX_HISTORY, navigate, routeCourseId, routeTitle, sameRoute } from "./routes";
export type { Navigation, Route, RouteName, SettingsTab } from "./routes";
export {
  isPicturePath,
  MAX_PHOTOS,
  pathsOf,
  photoFromPath,
  PHOTO_LONG_SIDE,
  pickPhotos,
  pictureExtensions,
  picturesFromTransfer,
  preparePhoto,
} from "./photos";
export type { PreparedPhoto } from "./photos";
export { useChosenSeed, useDoodleSeed } from "./doodle_seed";
export {
  keepCourses,
  KEPT_COURSES_KEY,
  keptCourses,
  rememberStart,
  SIGNED_IN_START,
  START_HINT_KEY,
} from "./start_hint";
export { withScanNotice } from "./scan_notice";
export type { DoodleSeed } from "./doodle_seed";
export {
  forgetAtSignOut,
  forgetCourse,
  forgettingStores,
  forgetWith,
  isKeptKey,
  keptStores,
  PAD_KEY_PREFIX,
  padScope,
} from "./kept_stores";
export type { Forget, GoneCourse, KeptStore, KeptStoreName, Owner } from "./kept_stores";
export { forgetSessionStates, KEPT_SESSIONS, sessionStates, SessionStates, useSessionState } from "./session_states";
export type { RunningAction, SessionDraft, SessionFailure, SessionState, StateLife } from "./session_states";
