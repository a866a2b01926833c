// The Plan tab's hold on its assignment's plan changes (`plan_changes.ts`): one change at a
// time, in the order asked, the plan read again and the screens told after each, a failure a
// toast. The queue lives outside the tab, so a change asked for keeps its place when the tab goes.
import { useCallback, useMemo, useSyncExternalStore } from "react";
import { errorText, setupApi, type Milestone, type SetupState } from "../../api";
import { useApp } from "../../state";
import { planChangesOf, type PlanChange, type PlanChangesState } from "./plan_changes";

export type { PlanChange } from "./plan_changes";

export interface PlanChanges extends PlanChangesState {
  /** Reads the plan again. */
  load: () => Promise<SetupState | null>;
  /** Queues a change; resolves with whether it was stored, once its turn has come and gone. */
  apply: (change: PlanChange) => Promise<boolean>;
  /** Resolves once every queued change has been applied. */
  settled: () => Promise<void>;
  hide: (milestone: Milestone) => void;
  unhide: (id: number) => void;
  dropOffer: (milestone: Milestone) => void;
  /** The title after which the course notes are being tidied, while they are. */
  tidyingAfter: string | null;
}

export function usePlanChanges(courseId: number, assignmentId: number): PlanChanges {
  const { bumpModel, toast } = useApp();
  const store = planChangesOf(courseId, assignmentId, setupApi.view);
  const state = useSyncExternalStore(store.subscribe, store.get, store.get);
  const apply = useCallback(
    (change: PlanChange) => store.apply(change, { bumpModel, failed: (failure) => toast(errorText(failure), "error") }),
    [store, bumpModel, toast],
  );
  const actions = useMemo(
    () => ({
      load: store.load,
      settled: store.settled,
      hide: (milestone: Milestone) => store.hide(milestone),
      unhide: (id: number) => store.unhide(id),
      dropOffer: (milestone: Milestone) => store.dropOffer(milestone),
    }),
    [store],
  );
  return { ...state, ...actions, apply, tidyingAfter: state.running?.tidiesAfter ?? null };
}
