import { useEffect, useRef, useState } from "react";
import { flipEvent, rateEvent, type BlockEvent, type FlashcardBlock, type Rating } from "../contract";
import { Button, focusQuietly, Icon } from "../../ui";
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
  // "Show answer" and the ratings go away when pressed: the focus goes to what replaced them.
  const pressed = useRef(false);
  const answer = useRef<HTMLDivElement>(null);
  const rated = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (!pressed.current) return;
    pressed.current = false;
    focusQuietly(rating ? rated.current : answer.current);
  }, [flipped, rating]);

  const flip = () => {
    pressed.current = true;
    setFlipped(true);
    emit(flipEvent(block.id));
  };
  const rate = (given: Rating) => {
    pressed.current = true;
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
          <div ref={answer} tabIndex={-1} className="flashcard-answer focus-target">
            <RichText text={block.back} className="hand flashcard-back" />
            {block.source && <p className="caption">From {block.source}</p>}
          </div>
          {rating ? (
            <p ref={rated} tabIndex={-1} className="status-line ok">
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
