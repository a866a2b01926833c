// The actions of one session, run outside the screen so that they belong to the session: a
// turn (with its retry), ending the session, and any other action that runs alone. Each
// writes to the session's state of the run it started in, so an answer that arrives after
// the screen was left is there when the student comes back.
import { errorText, reportError, sessionApi, type SessionView } from "../../api";
import { MAX_PHOTOS, sessionStates, type PreparedPhoto, type SessionStates, type StateLife } from "../../state";
import { CHECK_TEXT, keepSettledItems, PHOTOS_ONLY_TEXT } from "./board_items";
import { busyLines, MAX_MESSAGE_CHARACTERS, TOO_LONG, TOO_MANY_PHOTOS, UNDRAWABLE } from "./texts";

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

const busyLineOf = ({ request, claim, review, photos }: Turn) =>
  claim || review || photos.length > 0 ? busyLines.reading : request !== null ? busyLines.thinking : busyLines.next;

const pendingTextOf = ({ request, review, photos }: Turn) =>
  request ?? (photos.length > 0 ? PHOTOS_ONLY_TEXT : review ? CHECK_TEXT : null);

/** A background load's failure: nothing on screen, but the automatic error reports hear of it. */
export const reportQuietly = (failure: unknown) => void reportError(errorText(failure));

/** Whether a text has more characters (code points) than one message may carry. */
export function tooLong(text: string): boolean {
  if (text.length <= MAX_MESSAGE_CHARACTERS) return false;
  let count = 0;
  for (let at = 0; at < text.length; at++) {
    // A surrogate pair is one character.
    const unit = text.charCodeAt(at);
    if (unit >= 0xd800 && unit <= 0xdbff && (text.charCodeAt(at + 1) & 0xfc00) === 0xdc00) at++;
    if (++count > MAX_MESSAGE_CHARACTERS) return true;
  }
  return false;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/** A view the board can draw: a list of items, each new one with blocks that are a list (or none). */
function canDraw(before: SessionView | null | undefined, answer: unknown): answer is SessionView {
  if (!isRecord(answer) || !Array.isArray(answer.items)) return false;
  const shown = new Set((before?.items ?? []).map((item) => item.key));
  return (answer.items as unknown[]).every(
    (item) =>
      isRecord(item) &&
      typeof item.key === "string" &&
      (shown.has(item.key) ||
        item.blocks === null ||
        (Array.isArray(item.blocks) && (item.blocks as unknown[]).every(isRecord))),
  );
}

function put(states: SessionStates, sessionId: number, fresh: SessionView, life: StateLife) {
  states.putView(sessionId, keepSettledItems(states.get(sessionId).view, fresh), undefined, life);
}

/** The board again after a failure, so that what the system wrote before it shows. */
async function reload(states: SessionStates, sessionId: number, life: StateLife) {
  try {
    const fresh = await sessionApi.view(sessionId);
    if (fresh && canDraw(states.get(sessionId).view, fresh)) put(states, sessionId, fresh, life);
  } catch (failure) {
    reportQuietly(failure);
  }
}

/**
 * A failed typed turn's text and photos go back to the draft, before what was typed and
 * added while it ran (the text on a line of its own); photos that no longer fit are left
 * out, and the tray says so.
 */
function giveBack(states: SessionStates, sessionId: number, failed: Turn, life: StateLife) {
  states.update(
    sessionId,
    ({ draft, photoError }) => {
      const photos = [...failed.photos, ...draft.photos];
      const sent = failed.request ?? "";
      return {
        draft: {
          text: draft.text.trim() === "" ? sent : sent === "" ? draft.text : `${sent}\n${draft.text}`,
          photos: photos.slice(0, MAX_PHOTOS),
        },
        photoError: photos.length > MAX_PHOTOS ? TOO_MANY_PHOTOS : photoError,
      };
    },
    life,
  );
}

export async function runTurn(sessionId: number, next: Turn): Promise<void> {
  const states = sessionStates();
  const life = states.begin(sessionId, { line: busyLineOf(next), pending: pendingTextOf(next) });
  if (life === null) return;
  const before = states.get(sessionId).view;
  const claimed = next.claim ? (before?.milestone?.id ?? null) : null;
  try {
    const answer: unknown = await sessionApi.step(
      sessionId,
      next.request,
      next.claim,
      next.review,
      next.typed,
      next.photos,
    );
    if (!canDraw(states.get(sessionId).view, answer)) throw UNDRAWABLE;
    put(states, sessionId, answer, life);
  } catch (failure) {
    states.update(
      sessionId,
      () => ({ failure: { message: errorText(failure), retry: () => retry(sessionId, next, claimed) } }),
      life,
    );
    if (next.typed) giveBack(states, sessionId, next, life);
    await reload(states, sessionId, life);
  } finally {
    states.finish(sessionId, life);
  }
}

/**
 * "Try again" after a failed turn. A claim that went through (the board has moved on from the
 * claimed milestone) is followed by the next milestone's opening; one that did not is retried
 * as a check of the work with its text. A typed turn sends what the field holds now, which is
 * the failed turn's text and photos unless the student changed them.
 */
function retry(sessionId: number, failed: Turn, claimed: number | null): void {
  const { view, draft } = sessionStates().get(sessionId);
  if (failed.claim) {
    const through = claimed !== null && view != null && view.milestone?.id !== claimed;
    void runTurn(sessionId, through ? turn() : { ...failed, claim: false, review: true });
  } else if (failed.typed && (draft.text.trim() !== "" || draft.photos.length > 0)) {
    sendDraft(sessionId);
  } else {
    void runTurn(sessionId, failed);
  }
}

/**
 * Sends the draft as a typed turn and empties it at once. Nothing while an action runs or with
 * nothing to send; a text over the limit is refused and stays in the field.
 */
export function sendDraft(sessionId: number): void {
  const states = sessionStates();
  const { running, draft } = states.get(sessionId);
  if (running !== null) return;
  const text = draft.text.trim();
  if (text === "" && draft.photos.length === 0) return;
  if (tooLong(text)) {
    states.update(sessionId, () => ({ fieldError: TOO_LONG }));
    return;
  }
  states.update(sessionId, () => ({ draft: { text: "", photos: [] }, fieldError: null }));
  void runTurn(sessionId, turn(text === "" ? null : text, { typed: true, photos: draft.photos }));
}

/** Runs one action alone with its busy line; a failure offers the same action again. */
export async function runAction(
  sessionId: number,
  line: string,
  work: (life: StateLife) => Promise<void>,
): Promise<void> {
  const states = sessionStates();
  const life = states.begin(sessionId, { line, pending: null });
  if (life === null) return;
  try {
    await work(life);
  } catch (failure) {
    states.update(
      sessionId,
      () => ({ failure: { message: errorText(failure), retry: () => void runAction(sessionId, line, work) } }),
      life,
    );
  } finally {
    states.finish(sessionId, life);
  }
}

/** Ends the session; its summary wraps it up. */
export function endSession(sessionId: number, wrappedUp: () => void): Promise<void> {
  const states = sessionStates();
  return runAction(sessionId, busyLines.wrapping, async (life) => {
    const summary = await sessionApi.end(sessionId);
    states.update(sessionId, () => ({ summary }), life);
    wrappedUp();
  });
}

/**
 * Reads the session's view and, for a new session with no items, asks once in this run for
 * its opening move. A view that an answer overtook while it was read is dropped.
 */
export function openSession(sessionId: number, courseId: number): void {
  const states = sessionStates();
  const version = states.get(sessionId).viewVersion;
  states.update(sessionId, () => ({ courseId, loadError: null }));
  const life = states.life(sessionId);
  sessionApi.view(sessionId).then(
    (loaded) => {
      if (loaded !== null && !canDraw(states.get(sessionId).view, loaded)) return;
      if (!states.putView(sessionId, loaded, version, life) || !loaded) return;
      const state = states.get(sessionId);
      if (loaded.summary !== null) {
        states.update(sessionId, () => ({ summary: loaded.summary }));
      } else if (loaded.endedAt === null && loaded.items.length === 0 && !state.openingAsked && !state.running) {
        states.update(sessionId, () => ({ openingAsked: true }));
        void runTurn(sessionId, turn());
      }
    },
    (failure: unknown) => {
      if (states.get(sessionId).viewVersion === version)
        states.update(sessionId, () => ({ loadError: errorText(failure) }), life);
      reportQuietly(failure);
    },
  );
}
