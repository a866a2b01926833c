import type { Card } from "../../api";
import { BoardBlock } from "../../board/render";
import type { BlockEvent } from "../../board/contract";
import { Icon } from "../../ui";

/** The card to review, with its course and concept above it and why its last rating failed below. */
export function CardStage({
  card,
  courseName,
  attempt,
  failure,
  onEvent,
}: {
  card: Card;
  courseName: string | undefined;
  attempt: number;
  failure: string | null;
  onEvent: (event: BlockEvent) => void;
}) {
  const caption = [courseName, card.concept].filter(Boolean).join(" · ");
  return (
    <div className="card-stage">
      {caption && <p className="caption">{caption}</p>}
      <BoardBlock
        key={`${card.id}:${attempt}`}
        block={{ type: "flashcard", id: card.id, front: card.front, back: card.back }}
        emit={onEvent}
      />
      {failure && (
        <p className="status-line bad" role="alert">
          <Icon name="x" /> {failure}
        </p>
      )}
    </div>
  );
}
