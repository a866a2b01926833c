// The student's plan changes, applied one at a time in the order they were made. A change
// waits behind the one before it (marking a milestone done may wait minutes on the course
// notebook's tidy-up); nothing asked for is dropped, and leaving the screen keeps the queue going.
import { useCallback, useRef, useState } from "react";
import { errorText, type SetupState } from "../../api";
import { useApp } from "../../state";

export interface PlanChange {
  /** The command, given the plan as it stands when the change's turn comes. */
  run: (setup: SetupState | null) => Promise<unknown>;
  /** The title of the milestone whose finishing tidies the course notes, when it does. */
  tidiesAfter?: string;
}

export interface PlanChanges {
  /** Queues a change; resolves with whether it was stored, once its turn has come and gone. */
  apply: (change: PlanChange) => Promise<boolean>;
  /** Resolves once every queued change has been applied. */
  settled: () => Promise<void>;
  /** Whether a change runs now. */
  running: boolean;
  /** The title after which the course notes are being tidied, while they are. */
  tidyingAfter: string | null;
  /** Changes queued behind the one that runs. */
  waiting: number;
}

interface Queued extends PlanChange {
  done: (stored: boolean) => void;
}

/**
 * `load` reads the plan again (after every change); `current` is the plan as last read,
 * which the first change of a run is given.
 */
export function usePlanChanges(load: () => Promise<SetupState | null>, current: () => SetupState | null): PlanChanges {
  const { bumpModel, toast } = useApp();
  const queue = useRef<Queued[]>([]);
  const draining = useRef<Promise<void> | null>(null);
  const [running, setRunning] = useState<Queued | null>(null);
  const [waiting, setWaiting] = useState(0);

  const drain = useCallback(async () => {
    let latest = current();
    for (let next = queue.current.shift(); next; next = queue.current.shift()) {
      setRunning(next);
      setWaiting(queue.current.length);
      let stored = true;
      try {
        await next.run(latest);
      } catch (failure) {
        stored = false;
        toast(errorText(failure), "error");
      }
      latest = await load().catch(() => latest);
      if (stored) bumpModel();
      next.done(stored);
    }
    // Cleared here, not after: a change queued by a caller told just now starts a new run.
    draining.current = null;
    setRunning(null);
    setWaiting(0);
  }, [bumpModel, current, load, toast]);

  const apply = useCallback(
    (change: PlanChange) =>
      new Promise<boolean>((done) => {
        queue.current.push({ ...change, done });
        if (draining.current) setWaiting(queue.current.length);
        else draining.current = drain();
      }),
    [drain],
  );

  const settled = useCallback(async () => {
    while (draining.current) await draining.current;
  }, []);

  return { apply, settled, running: running !== null, tidyingAfter: running?.tidiesAfter ?? null, waiting };
}
