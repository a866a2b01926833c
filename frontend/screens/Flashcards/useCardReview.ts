import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, reportFailure, sessionApi, type Card } from "../../api";
import type { BlockEvent } from "../../board/contract";
import { useLoaded } from "../shared/Course";

/** How long the "Rated" line of a card shows before the next card comes. */
export const NEXT_CARD_MS = 500;

export interface CardReview {
  /** The due cards still to show; undefined until they are loaded. */
  cards: Card[] | undefined;
  /** Cards rated in this visit. */
  rated: number;
  /** Why the last rating was not stored, until the next one is given. */
  failure: string | null;
  /** Grows whenever the shown card must be drawn afresh, unrated. */
  attempt: number;
  /** Takes the shown card's block events: a rating goes to the card scheduler. */
  onEvent: (event: BlockEvent) => void;
}

const loadDueCards = () =>
  sessionApi.dueCards(null).catch((failure: unknown) => {
    reportFailure(failure);
    throw failure;
  });

/**
 * Every due card of every course, loaded once a visit and shown one at a time. A stored
 * rating moves on to the next card after a moment; a rating that was not stored says why
 * and draws the card again unrated, so it can be rated again.
 */
export function useCardReview(): CardReview {
  const due = useLoaded(loadDueCards, "due");
  const [done, setDone] = useState<ReadonlySet<string>>(() => new Set());
  const [failure, setFailure] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const cards = due?.filter((card) => !done.has(card.id));
  const shown = useRef<Card | undefined>(undefined);
  shown.current = cards?.[0];

  // Answers and timers of ratings outlive nothing: leaving the screen drops them.
  const live = useRef(true);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    live.current = true;
    const pending = timers.current;
    return () => {
      live.current = false;
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const onEvent = useCallback((event: BlockEvent) => {
    const card = shown.current;
    if (event.type !== "rate" || !card || event.blockId !== card.id) return;
    setFailure(null);
    sessionApi.review(card.id, event.rating).then(
      () => {
        if (!live.current) return;
        const timer = setTimeout(() => {
          timers.current.delete(timer);
          setDone((before) => new Set(before).add(card.id));
        }, NEXT_CARD_MS);
        timers.current.add(timer);
      },
      (error: unknown) => {
        if (!live.current) return;
        setFailure(errorText(error));
        setAttempt((count) => count + 1);
      },
    );
  }, []);

  return { cards, rated: done.size, failure, attempt, onEvent };
}
