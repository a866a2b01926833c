import { useState } from "react";
import { flipEvent, rateEvent, type BlockEvent, type FlashcardBlock, type Rating } from "../contract";
import { Button, Icon } from "../../ui";
import { RichText } from "./RichText";

const buttons: [Rating, string][] = [
  ["again", "Again"],
  ["hard", "Hard"],
  ["good", "Good"],
  ["easy", "Easy"],
];

export function FlashcardBody({ block, emit }: { block: FlashcardBlock; emit: (event: BlockEvent) => void }) {
  const [flipped, setFlipped] = useState(false);
  const [rating, setRating] = useState<Rating>();

  const flip = () => {
    setFlipped(true);
    emit(flipEvent(block.id));
  };
  const rate = (given: Rating) => {
    setRating(given);
    emit(rateEvent(block.id, given));
  };

  return (
    <div className="flashcard">
      <RichText text={block.front} className="hand flashcard-front" />
      {!flipped ? (
        <Button icon="refresh" onClick={flip}>
          Show answer
        </Button>
      ) : (
        <>
          <hr className="flashcard-divider" />
          <RichText text={block.back} className="hand flashcard-back" />
          {block.source && <p className="caption">From {block.source}</p>}
          {rating ? (
            <p className="status-line ok">
              <Icon name="check" /> Rated “{rating}”.
            </p>
          ) : (
            <div className="flashcard-ratings">
              {buttons.map(([value, label]) => (
                <Button key={value} className={`rate-${value}`} onClick={() => rate(value)}>
                  {label}
                </Button>
              ))}
            </div>
          )}
        </>
      )}
    </div>
  );
}
