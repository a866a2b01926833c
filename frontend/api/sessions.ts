// Study sessions and flashcards.
import { invoke } from "./shell";
import type { Card, Photo, SessionHead, SessionSummary, SessionView } from "./types";

export type Rating = "again" | "hard" | "good" | "easy";

/** What a board block reports; its blockId names the board item and the block. */
export interface BoardEvent {
  blockId: string;
  [field: string]: unknown;
}

export const sessionApi = {
  start: (courseId: number, assignmentId: number | null, track = "course") =>
    invoke<SessionView>("start_session", { courseId, assignmentId, track }),
  view: (sessionId: number) => invoke<SessionView | null>("session_view", { sessionId }),
  /** The course's latest course-track session without its board: how many items it has instead. */
  latest: (courseId: number) => invoke<SessionHead | null>("latest_session", { courseId, items: false }),
  /** A turn of the session; prepared photos go out with their media type and data only. */
  step: (
    sessionId: number,
    request: string | null = null,
    claim = false,
    review = false,
    typed = false,
    photos: readonly Photo[] = [],
  ) =>
    invoke<SessionView>("session_step", {
      sessionId,
      request,
      claim,
      review,
      typed,
      photos: photos.map(({ mediaType, data }) => ({ mediaType, data })),
    }),
  event: (sessionId: number, event: BoardEvent) =>
    invoke("session_event", { sessionId, itemKey: itemKeyOf(event.blockId), event }),
  end: (sessionId: number) => invoke<SessionSummary>("end_session", { sessionId }),
  dueCards: (courseId?: number | null) => invoke<Card[]>("due_cards", { courseId: courseId ?? null }),
  dueCount: (courseId?: number | null) => invoke<number>("due_count", { courseId: courseId ?? null }),
  review: (cardId: string, rating: Rating) => invoke("review_card", { cardId, rating }),
};

/** The board item a block id belongs to: the id cut before its last hyphen (s12-3-q1 → s12-3); null without one. */
export function itemKeyOf(blockId: string): string | null {
  const cut = blockId.lastIndexOf("-");
  return cut < 0 ? null : blockId.slice(0, cut);
}
