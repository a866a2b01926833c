import type { Course } from "../../api";
import { Block, Button, Icon, plural } from "../../ui";
import type { WrapUpSummary } from "./board_items";
import { ChalkTick } from "./ChalkTick";

/** "12 minutes on Biology · 3 of 4 checks right · 2 new flashcards". */
export function wrapUpLine(summary: WrapUpSummary, courseName: string): string {
  let line = `${plural(summary.minutes, "minute")} on ${courseName}`;
  if (summary.checks > 0) line += ` · ${summary.checksRight} of ${summary.checks} checks right`;
  if (summary.cardsAdded > 0) line += ` · ${plural(summary.cardsAdded, "new flashcard")}`;
  return line;
}

export interface WrapUpProps {
  summary: WrapUpSummary;
  course: Course;
  onBoard: () => void;
  onCards: () => void;
  backLabel: string;
}

/** The end of a session: how it went, what was done and what comes next time. */
export function WrapUp({ summary, course, onBoard, onCards, backLabel }: WrapUpProps) {
  return (
    <div className="wrap-up">
      <ChalkTick width={200} height={60} stroke={5} />
      <h2 className="board-display write-on">That's enough for now</h2>
      <p className="body">{wrapUpLine(summary, course.name)}</p>
      {summary.did.length > 0 && (
        <Block kicker="This session">
          <ul className="did-list">
            {summary.did.map((line, at) => (
              <li key={at}>
                <Icon name="check" />
                {line}
              </li>
            ))}
          </ul>
        </Block>
      )}
      {summary.nextTime !== null && (
        <Block kicker="Next time">
          <p className="board-note">{summary.nextTime}</p>
        </Block>
      )}
      <div className="wrap-up-actions">
        <Button icon="cards" onClick={onCards}>
          Review cards
        </Button>
        <Button variant="primary" icon="left" onClick={onBoard}>
          {backLabel}
        </Button>
      </div>
    </div>
  );
}
