import { useSyncExternalStore } from "react";
import { getUpdateState, subscribeUpdates, type UpdateState } from "./update_state";

/** The shared update state; re-renders whenever it changes. */
export function useUpdate(): UpdateState {
  return useSyncExternalStore(subscribeUpdates, getUpdateState, getUpdateState);
}
