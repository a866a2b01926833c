import { describe, expect, it } from "vitest";
import type { SessionView } from "../api";
import { KEPT_SESSIONS, SessionStates } from "./session_states";

const view = (id: number, courseId = 1): SessionView => ({
  id,
  courseId,
  assignmentId: null,
  track: "course",
  milestone: null,
  claimPending: false,
  startedAt: 0,
  endedAt: null,
  summary: null,
  items: [],
});
const photo = { mediaType: "image/jpeg" as const, data: "SlBFRw==", url: "data:image/jpeg;base64,SlBFRw==" };
/** Opens sessions 1…n one after another, as a student going from one to the next. */
function openAll(states: SessionStates, n: number, onScreen = new Set<number>()) {
  const leave: Array<() => void> = [];
  for (let id = 1; id <= n; id++) {
    const away = states.subscribe(id, () => {});
    states.putView(id, view(id));
    if (onScreen.has(id)) leave.push(away);
    else away();
  }
  return leave;
}
const held = (states: SessionStates, n: number) =>
  Array.from({ length: n }, (_, i) => i + 1).filter((id) => states.get(id).view !== undefined);

describe("the sessions' states", () => {
  it.each([1, KEPT_SESSIONS, KEPT_SESSIONS + 1, 90])("after %i sessions opened, hold whole only the last few", (n) => {
    const states = new SessionStates();
    openAll(states, n);
    expect(states.wholeCount()).toBe(Math.min(n, KEPT_SESSIONS));
    expect(held(states, n)).toEqual(Array.from({ length: Math.min(n, KEPT_SESSIONS) }, (_, i) => n - i).reverse());
  });

  it("never let go of a session on screen or one whose action runs, however old", () => {
    const states = new SessionStates(2);
    const running = states.begin(1, { line: "Thinking about that…", pending: "why?" });
    openAll(states, 20, new Set([2]));
    expect(held(states, 20)).toEqual([1, 2, 19, 20]);
    expect(states.get(1).running).not.toBeNull();
    states.putView(1, view(1), undefined, running!);
    states.finish(1, running!);
    // Done and off screen, it is the most recently used: the least recent of the others goes.
    expect(held(states, 20)).toEqual([1, 2, 20]);
  });

  it("keep the unsent draft of a session that lets its view go", () => {
    const states = new SessionStates(1);
    states.putView(1, view(1));
    states.update(1, () => ({ courseId: 1, draft: { text: "half a question", photos: [photo] }, openingAsked: true }));
    states.putView(2, view(2));
    expect(states.get(1)).toMatchObject({
      view: undefined,
      courseId: 1,
      draft: { text: "half a question", photos: [photo] },
    });
    expect(states.wholeCount()).toBe(1);
  });

  it("drop a load or an answer that started before the state was let go or forgotten", () => {
    const states = new SessionStates(1);
    const version = states.get(1).viewVersion;
    const life = states.life(1);
    states.putView(2, view(2));
    states.forget(null);
    expect(states.putView(1, view(1), version, life)).toBe(false);
    const turn = states.begin(3, { line: "Thinking about that…", pending: null })!;
    states.update(3, () => ({ courseId: 1 }));
    states.forget(1);
    states.update(3, () => ({ failure: { message: "late", retry: () => {} } }), turn);
    states.finish(3, turn);
    expect(states.get(3)).toMatchObject({ courseId: null, failure: null, running: null });
  });
});
