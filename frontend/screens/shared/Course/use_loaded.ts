// Loading a value for a screen: loaded again whenever its key changes, and an answer to a
// load that a newer one (or leaving the screen) has replaced is dropped.
import { useEffect, useRef, useState } from "react";

export type Keep = "keep" | "reset";

/**
 * The answer of the latest `load` for `key`: undefined until it arrives. With "keep" the
 * previous answer stays while a new load runs, with "reset" it is cleared first. A failed
 * load leaves what was there (it is tried again when the key changes). A null `load` loads
 * nothing and answers undefined.
 */
export function useLoaded<T>(load: (() => Promise<T>) | null, key: string, keep: Keep = "keep"): T | undefined {
  const [answer, setAnswer] = useState<{ key: string; value: T } | undefined>(undefined);
  const latest = useRef(load);
  latest.current = load;
  const enabled = load !== null;
  useEffect(() => {
    const run = latest.current;
    if (run === null) return;
    // This load's own token: spent once a newer load starts or the screen goes.
    let current = true;
    run().then(
      (value) => {
        if (current) setAnswer({ key, value });
      },
      () => {
        // A background load shows nothing: the part that needed it stays as it is.
      },
    );
    return () => {
      current = false;
    };
  }, [key, enabled]);
  if (!enabled || answer === undefined) return undefined;
  if (keep === "reset" && answer.key !== key) return undefined;
  return answer.value;
}
