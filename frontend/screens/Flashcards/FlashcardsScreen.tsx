import { useEffect, useRef } from "react";
import { useApp } from "../../state";
import { Block, Button, EmptyState, focusIsFree, focusQuietly, Pill, plural, Strip } from "../../ui";
import { CardStage } from "./CardStage";
import { useCardReview } from "./useCardReview";
import "./flashcards.css";

/** Every due flashcard of every course, one card at a time, each rating going to the card scheduler. */
export function FlashcardsScreen() {
  const { courses, back } = useApp();
  const { cards, rated, failure, attempt, onEvent } = useCardReview();
  const card = cards?.[0];
  // A rated card is replaced by the next one, or by the end of the deck: the focus goes on to
  // its first control rather than falling to the page.
  const centre = useRef<HTMLDivElement>(null);
  const shownKey = card ? `${card.id}:${attempt}` : null;
  useEffect(() => {
    if (focusIsFree()) focusQuietly(centre.current?.querySelector<HTMLElement>("button") ?? null);
  }, [shownKey]);
  return (
    <main className="screen no-tray flashcards-screen">
      <Strip>
        <h1 className="who">Flashcards</h1>
        {cards && (
          <Pill>
            <span>
              <b>{cards.length}</b> due{rated > 0 && ` · ${rated} done`}
            </span>
          </Pill>
        )}
      </Strip>
      <div ref={centre} className="flashcards-centre">
        {card ? (
          <CardStage
            card={card}
            courseName={courses.find((course) => course.id === card.courseId)?.name}
            attempt={attempt}
            failure={failure}
            onEvent={onEvent}
          />
        ) : (
          cards && (
            <Block kicker="Decks" className="decks">
              {rated > 0 ? (
                <EmptyState
                  title="All caught up"
                  action={
                    <Button variant="primary" icon="home" onClick={() => back({ name: "home" })}>
                      Back to studying
                    </Button>
                  }
                >
                  You reviewed {plural(rated, "card")}. They'll come back just before you'd forget them.
                </EmptyState>
              ) : (
                <EmptyState title="Nothing due">
                  Flashcards from your study sessions appear here when they're due.
                </EmptyState>
              )}
            </Block>
          )
        )}
      </div>
    </main>
  );
}
