// What each study session holds on the front end, outside any screen: the latest view, the
// action running (a turn keeps running when the screen is left, and its answer lands here),
// the failure with its retry, the wrap-up summary and the unsent draft. Keyed by session id;
// screens read it through `useSessionState`. Only the sessions the student may come back to
// soon are held whole: past `KEPT_SESSIONS`, the least recently used that no screen shows
// and that runs nothing lets its view go (read again on return) and keeps only its unsent draft.
import { useCallback, useSyncExternalStore } from "react";
import type { SessionView } from "../api";
import type { PreparedPhoto } from "./photos";
import { forgetWith } from "./kept_stores";

/** How many sessions are held whole besides those on screen or running: the ones the student
 * may come back to soon. */
export const KEPT_SESSIONS = 6;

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
  /** The course the session was opened in, once known. */
  courseId: number | null;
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
  /** Changes with every view put in place (never repeating in a run), so a load that was overtaken can tell. */
  viewVersion: number;
}

const emptyState: SessionState = {
  courseId: null,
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

/** Which life of a session's state an action writes to: one that was let go or forgotten takes no more writes. */
export type StateLife = object;

const hasDraft = ({ draft }: SessionState) => draft.text !== "" || draft.photos.length > 0;
/** Holds more than an unsent draft. */
const isWhole = (state: SessionState) =>
  state.view !== undefined || state.running !== null || state.failure !== null || state.summary !== null;

/** The sessions' states of one run. Each state is replaced, never changed in place. */
export class SessionStates {
  /** In the order of their last change, the least recent first. */
  private readonly states = new Map<number, SessionState>();
  private readonly lives = new Map<number, StateLife>();
  private readonly listeners = new Map<number, Set<Listener>>();
  private versions = 0;

  constructor(private readonly kept = KEPT_SESSIONS) {}

  get(sessionId: number): SessionState {
    return this.states.get(sessionId) ?? emptyState;
  }

  /** The current life of a session's state (a new one for a session that holds nothing). */
  life(sessionId: number): StateLife {
    let life = this.lives.get(sessionId);
    if (!life) {
      life = {};
      this.lives.set(sessionId, life);
    }
    return life;
  }

  /** Changes a state; with `life`, only while that life lasts. */
  update(sessionId: number, change: (state: SessionState) => Partial<SessionState>, life?: StateLife): void {
    if (life !== undefined && this.lives.get(sessionId) !== life) return;
    const before = this.get(sessionId);
    this.life(sessionId);
    this.states.delete(sessionId);
    this.states.set(sessionId, { ...before, ...change(before) });
    this.tell(sessionId);
    this.letGo();
  }

  /** Puts a view in place; `version`, when given, is the version the load started from. */
  putView(sessionId: number, view: SessionView | null, version?: number, life?: StateLife): boolean {
    if (version !== undefined && this.get(sessionId).viewVersion !== version) return false;
    if (life !== undefined && this.lives.get(sessionId) !== life) return false;
    this.update(sessionId, () => ({ view, loadError: null, viewVersion: ++this.versions }));
    return true;
  }

  /** Marks an action as running; null when one runs already, else the life it writes to. */
  begin(sessionId: number, running: RunningAction): StateLife | null {
    if (this.get(sessionId).running !== null) return null;
    const life = this.life(sessionId);
    this.update(sessionId, () => ({ running, failure: null }));
    return life;
  }

  finish(sessionId: number, life?: StateLife): void {
    this.update(sessionId, () => ({ running: null }), life);
  }

  /** Drops the states of one course's sessions, or (null) every state. */
  forget(courseId: number | null): void {
    if (courseId === null) this.lives.clear();
    for (const [sessionId, state] of this.states) {
      if (courseId === null || (state.courseId ?? state.view?.courseId) === courseId) this.drop(sessionId);
    }
  }

  /** How many states are held whole (more than a draft), also those on screen or running. */
  wholeCount(): number {
    return [...this.states.values()].filter(isWhole).length;
  }

  subscribe(sessionId: number, listener: Listener): () => void {
    const set = this.listeners.get(sessionId) ?? new Set<Listener>();
    this.listeners.set(sessionId, set);
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0 && this.listeners.get(sessionId) === set) this.listeners.delete(sessionId);
      this.letGo();
    };
  }

  private tell(sessionId: number): void {
    for (const listener of [...(this.listeners.get(sessionId) ?? [])]) listener();
  }

  private drop(sessionId: number): void {
    this.states.delete(sessionId);
    this.lives.delete(sessionId);
  }

  /** Beyond the bound, the least recently used states that no screen shows and that run
   * nothing let their view go; an unsent draft stays. */
  private letGo(): void {
    const free = (sessionId: number, state: SessionState) =>
      isWhole(state) && state.running === null && !this.listeners.has(sessionId);
    let over = [...this.states].filter(([sessionId, state]) => free(sessionId, state)).length - this.kept;
    for (const [sessionId, state] of this.states) {
      if (over <= 0) return;
      if (!free(sessionId, state)) continue;
      over--;
      if (hasDraft(state)) {
        // Its actions are over; a new life takes no writes from them.
        this.lives.set(sessionId, {});
        this.states.set(sessionId, { ...emptyState, courseId: state.courseId, draft: state.draft });
      } else {
        this.drop(sessionId);
      }
    }
  }
}

let current = new SessionStates();
forgetWith("sessionStates", (gone) => current.forget(gone?.courseId ?? null));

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
