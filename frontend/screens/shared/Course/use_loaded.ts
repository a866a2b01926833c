// Loading a value for a screen: loaded again whenever its key changes, and an answer to a
// load that a newer one (or leaving the screen) has replaced is dropped.
import { useCallback, useEffect, useRef, useState } from "react";

export type Keep = "keep" | "reset";

export interface Load<T> {
  /** The latest answer; undefined until one arrives. */
  value: T | undefined;
  /** The latest load for this key failed (what was there before stays in `value`). */
  failed: boolean;
  /** Runs the load again. */
  retry: () => void;
}

/**
 * The latest `load` for `key`, whether it failed, and a way to try again. With "keep" the
 * previous answer stays while a new load runs, with "reset" it is cleared first. A failed
 * load leaves what was there. A null `load` loads nothing and answers undefined.
 */
export function useLoad<T>(load: (() => Promise<T>) | null, key: string, keep: Keep = "keep"): Load<T> {
  const [answer, setAnswer] = useState<{ key: string; value: T } | undefined>(undefined);
  const [failedKey, setFailedKey] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const latest = useRef(load);
  latest.current = load;
  const enabled = load !== null;
  useEffect(() => {
    const run = latest.current;
    if (run === null) return;
    // This load's own token: spent once a newer load starts or the screen goes.
    let current = true;
    setFailedKey(null);
    run().then(
      (value) => {
        if (current) setAnswer({ key, value });
      },
      () => {
        if (current) setFailedKey(key);
      },
    );
    return () => {
      current = false;
    };
  }, [key, enabled, attempt]);
  const retry = useCallback(() => setAttempt((count) => count + 1), []);
  const failed = enabled && failedKey === key;
  if (!enabled || answer === undefined) return { value: undefined, failed, retry };
  if (keep === "reset" && answer.key !== key) return { value: undefined, failed, retry };
  return { value: answer.value, failed, retry };
}

/** The answer of the latest `load` for `key` (see `useLoad`), for a background load that shows nothing when it fails. */
export function useLoaded<T>(load: (() => Promise<T>) | null, key: string, keep: Keep = "keep"): T | undefined {
  return useLoad(load, key, keep).value;
}
