// One session's state and actions for the screen: what the session's store holds, and the
// actions bound to the session. Leaving the screen stops nothing: a running turn goes on and
// its answer waits in the store.
import { useEffect } from "react";
import { sessionStates, useSessionState, type StateLife } from "../../state";
import { endSession, openSession, runAction, runTurn, sendDraft, type Turn } from "./session_turns";

export function useSession(sessionId: number, courseId: number) {
  const state = useSessionState(sessionId);

  useEffect(() => {
    openSession(sessionId, courseId);
  }, [sessionId, courseId]);

  const setDraft = (change: (text: string) => string) =>
    sessionStates().update(sessionId, ({ draft }) => ({
      draft: { ...draft, text: change(draft.text) },
      fieldError: null,
    }));

  return {
    view: state.view,
    loadError: state.loadError,
    retryLoad: () => openSession(sessionId, courseId),
    busy: state.running?.line ?? null,
    pending: state.running?.pending ?? null,
    error: state.failure,
    summary: state.summary,
    draft: state.draft,
    fieldError: state.fieldError,
    setDraft,
    runTurn: (next: Turn) => runTurn(sessionId, next),
    runAction: (line: string, work: (life: StateLife) => Promise<void>) => runAction(sessionId, line, work),
    send: () => sendDraft(sessionId),
    end: (wrappedUp: () => void) => endSession(sessionId, wrappedUp),
  };
}
