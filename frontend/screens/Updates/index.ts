export {
  UPDATE_CHECK_INTERVAL_MS,
  checkForUpdate,
  dismissUpdate,
  getUpdateState,
  installUpdate,
  pendingReleaseNotes,
  startUpdateChecks,
} from "./update_state";
export type { UpdateState } from "./update_state";
export { useUpdate } from "./useUpdate";
export { WhatsNewDialog, WhatsNewText } from "./WhatsNew";
export { UpdateBanner } from "./UpdateBanner";
export { PostUpdateNotes } from "./PostUpdateNotes";
export { UpdatesSection } from "./UpdatesSection";
export { UpdatesLayer } from "./UpdatesLayer";
