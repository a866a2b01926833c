// One session's board and the actions that change it: the turn (with its retry), ending the
// session, and any other action that runs alone while the screen shows what it is doing.
import { useEffect, useRef, useState } from "react";
import { errorText, reportError, sessionApi, type SessionView } from "../../api";
import type { PreparedPhoto } from "../../state";
import { busyLines } from "./texts";
import { CHECK_TEXT, keepSettledItems, PHOTOS_ONLY_TEXT } from "./board_items";

export interface Turn {
  request: string | null;
  claim: boolean;
  review: boolean;
  typed: boolean;
  photos: readonly PreparedPhoto[];
}

export const turn = (request: string | null = null, fields: Partial<Omit<Turn, "request">> = {}): Turn => ({
  request,
  claim: false,
  review: false,
  typed: false,
  photos: [],
  ...fields,
});

export interface Failure {
  message: string;
  retry: () => void;
}

const busyLineOf = ({ request, claim, review, photos }: Turn) =>
  claim || review || photos.length > 0 ? busyLines.reading : request !== null ? busyLines.thinking : busyLines.next;

const pendingTextOf = ({ request, review, photos }: Turn) =>
  request ?? (photos.length > 0 ? PHOTOS_ONLY_TEXT : review ? CHECK_TEXT : null);

/** A background load's failure: nothing on screen, but the automatic error reports hear of it. */
export const reportQuietly = (failure: unknown) => void reportError(errorText(failure));

export interface SessionHooks {
  /** A failed turn the student typed: its text and photos go back where they came from. */
  typedTurnFailed: (failed: Turn) => void;
  /** "Try again" after a failed typed turn. */
  retryTyped: (failed: Turn) => void;
  /** Called when the session is wrapped up. */
  wrappedUp: () => void;
}

export function useSession(sessionId: number, hooks: SessionHooks) {
  /** undefined while loading; null when no such session exists. */
  const [view, setView] = useState<SessionView | null | undefined>(undefined);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const [error, setError] = useState<Failure | null>(null);
  const [summary, setSummary] = useState<unknown>(null);
  const running = useRef(false);
  const alive = useRef(true);
  const openingAsked = useRef(false);
  const latestHooks = useRef(hooks);
  latestHooks.current = hooks;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const begin = (line: string) => {
    if (running.current) return false;
    running.current = true;
    setBusy(line);
    setError(null);
    return true;
  };
  const finish = () => {
    running.current = false;
    if (alive.current) setBusy(null);
  };

  const reload = async () => {
    try {
      const fresh = await sessionApi.view(sessionId);
      if (fresh && alive.current) setView((before) => keepSettledItems(before, fresh));
    } catch (failure) {
      reportQuietly(failure);
    }
  };

  const runTurn = async (next: Turn): Promise<void> => {
    if (!begin(busyLineOf(next))) return;
    setPending(pendingTextOf(next));
    try {
      const answer = await sessionApi.step(sessionId, next.request, next.claim, next.review, next.typed, next.photos);
      if (alive.current) setView((before) => keepSettledItems(before, answer));
    } catch (failure) {
      if (!alive.current) return;
      // A failed claim is retried as a check of the work, never as a second claim.
      const again: Turn = { ...next, claim: false, review: next.review || next.claim };
      setError({
        message: errorText(failure),
        retry: () => (again.typed ? latestHooks.current.retryTyped(again) : void runTurn(again)),
      });
      if (next.typed) latestHooks.current.typedTurnFailed(next);
      await reload();
    } finally {
      finish();
      if (alive.current) setPending(null);
    }
  };

  /** Runs one action alone with its busy line; a failure offers the same action again. */
  const runAction = async (line: string, work: () => Promise<void>): Promise<void> => {
    if (!begin(line)) return;
    try {
      await work();
    } catch (failure) {
      if (alive.current) setError({ message: errorText(failure), retry: () => void runAction(line, work) });
    } finally {
      finish();
    }
  };

  const end = () =>
    runAction(busyLines.wrapping, async () => {
      const ended = await sessionApi.end(sessionId);
      if (!alive.current) return;
      setSummary(ended);
      latestHooks.current.wrappedUp();
    });

  // Each opening load takes a token; an answer for an older one (the first of a double
  // mount, a retry overtaken) is dropped.
  const loads = useRef(0);
  const open = () => {
    const token = ++loads.current;
    setLoadError(null);
    sessionApi.view(sessionId).then(
      (loaded) => {
        if (token !== loads.current || !alive.current) return;
        setView(loaded);
        if (!loaded) return;
        if (loaded.summary !== null) {
          setSummary(loaded.summary);
        } else if (loaded.endedAt === null && loaded.items.length === 0 && !openingAsked.current) {
          openingAsked.current = true;
          void runTurn(turn());
        }
      },
      (failure: unknown) => {
        if (token !== loads.current || !alive.current) return;
        setLoadError(errorText(failure));
        reportQuietly(failure);
      },
    );
  };

  useEffect(() => {
    open();
    const tokens = loads;
    return () => {
      tokens.current++;
    };
    // The screen lives for one session; its first load runs once (a retry calls it again).
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sessionId]);

  return {
    view,
    loadError,
    retryLoad: open,
    isBusy: () => running.current,
    busy,
    pending,
    error,
    summary,
    runTurn,
    runAction,
    end,
  };
}
