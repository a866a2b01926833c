import { useApp } from "../../state";
import { Block, EmptyState, Pill, plural, Strip } from "../../ui";
import { CardStage } from "./CardStage";
import { useCardReview } from "./useCardReview";
import "./flashcards.css";

/** Every due flashcard of every course, one card at a time, each rating going to the card scheduler. */
export function FlashcardsScreen() {
  const { courses } = useApp();
  const { cards, rated, failure, attempt, onEvent } = useCardReview();
  const card = cards?.[0];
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
      <div className="flashcards-centre">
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
                <EmptyState title="All caught up">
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
