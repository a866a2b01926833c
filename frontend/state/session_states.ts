// What each study session holds on the front end for the length of the run, outside any
// screen: the latest view, the action running (a turn keeps running when the screen is
// left, and its answer lands here), the failure with its retry, the wrap-up summary and the
// unsent draft. Keyed by session id; screens read it through `useSessionState`.
import { useCallback, useSyncExternalStore } from "react";
import type { SessionView } from "../api";
import type { PreparedPhoto } from "./photos";
import { forgetWithCourse } from "./course_memory";

/** The student's unsent message: the field's text and the photos waiting to go with it. */
export interface SessionDraft {
  text: string;
  photos: readonly PreparedPhoto[];
}

/** The action that runs: its status line and the student's message shown meanwhile. */
export interface RunningAction {
  line: string;
  pending: string | null;
}

/** The last failed action: its sentence and what "Try again" does. */
export interface SessionFailure {
  message: string;
  retry: () => void;
}

export interface SessionState {
  /** undefined until loaded; null when no such session exists. */
  view: SessionView | null | undefined;
  /** Why the first load failed, while nothing is loaded. */
  loadError: string | null;
  running: RunningAction | null;
  failure: SessionFailure | null;
  /** The summary once the session is wrapped up; null before. */
  summary: unknown;
  draft: SessionDraft;
  /** Why the draft was not sent (a message over the limit), until it changes. */
  fieldError: string | null;
  /** Why a picture is not in the draft (left out, or not readable), until the next one is added. */
  photoError: string | null;
  /** Whether the opening move was asked for in this run. */
  openingAsked: boolean;
  /** Grows with every view put in place, so a load that was overtaken can tell. */
  viewVersion: number;
}

const emptyState: SessionState = {
  view: undefined,
  loadError: null,
  running: null,
  failure: null,
  summary: null,
  draft: { text: "", photos: [] },
  fieldError: null,
  photoError: null,
  openingAsked: false,
  viewVersion: 0,
};

type Listener = () => void;

/** The sessions' states of one run. Each state is replaced, never changed in place. */
export class SessionStates {
  private readonly states = new Map<number, SessionState>();
  private readonly listeners = new Map<number, Set<Listener>>();

  get(sessionId: number): SessionState {
    return this.states.get(sessionId) ?? emptyState;
  }

  update(sessionId: number, change: (state: SessionState) => Partial<SessionState>): void {
    const before = this.get(sessionId);
    this.states.set(sessionId, { ...before, ...change(before) });
    for (const listener of [...(this.listeners.get(sessionId) ?? [])]) listener();
  }

  /** Puts a view in place; `version`, when given, is the version the load started from. */
  putView(sessionId: number, view: SessionView | null, version?: number): boolean {
    if (version !== undefined && this.get(sessionId).viewVersion !== version) return false;
    this.update(sessionId, (state) => ({ view, loadError: null, viewVersion: state.viewVersion + 1 }));
    return true;
  }

  /** Marks an action as running; false when one runs already. */
  begin(sessionId: number, running: RunningAction): boolean {
    if (this.get(sessionId).running !== null) return false;
    this.update(sessionId, () => ({ running, failure: null }));
    return true;
  }

  finish(sessionId: number): void {
    this.update(sessionId, () => ({ running: null }));
  }

  /** Drops the states of one course's sessions (by their view), or (null) every state. */
  forget(courseId: number | null): void {
    for (const [sessionId, state] of this.states) {
      if (courseId === null || state.view?.courseId === courseId) this.states.delete(sessionId);
    }
  }

  subscribe(sessionId: number, listener: Listener): () => void {
    const set = this.listeners.get(sessionId) ?? new Set<Listener>();
    this.listeners.set(sessionId, set);
    set.add(listener);
    return () => {
      set.delete(listener);
    };
  }
}

let current = new SessionStates();
forgetWithCourse((courseId) => current.forget(courseId));

/** The states of this run. An action holds on to the one it started in. */
export const sessionStates = (): SessionStates => current;

/** Starts afresh with no session states (between tests). */
export function forgetSessionStates(): void {
  current = new SessionStates();
}

/** One session's state, redrawn whenever it changes. */
export function useSessionState(sessionId: number): SessionState {
  const states = sessionStates();
  const subscribe = useCallback((listener: Listener) => states.subscribe(sessionId, listener), [states, sessionId]);
  const read = useCallback(() => states.get(sessionId), [states, sessionId]);
  return useSyncExternalStore(subscribe, read, read);
}
