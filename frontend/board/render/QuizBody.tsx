import { useState } from "react";
import { answerEvent, type BlockEvent, type QuizBlock } from "../contract";
import { Button, Icon } from "../../ui";
import { InlineText, RichText } from "./RichText";

type Outcome = "right" | "revealed" | undefined;

export function QuizBody({ block, emit }: { block: QuizBlock; emit: (event: BlockEvent) => void }) {
  const [selected, setSelected] = useState<string>();
  const [tried, setTried] = useState<string[]>([]);
  const [outcome, setOutcome] = useState<Outcome>();

  const check = () => {
    if (selected === undefined) return;
    const correct = selected === block.answer;
    emit(answerEvent(block.id, selected, correct));
    if (correct) {
      setOutcome("right");
      return;
    }
    const nowTried = [...tried, selected];
    setTried(nowTried);
    setSelected(undefined);
    if (nowTried.length >= 2) setOutcome("revealed");
  };

  const look = (id: string) => {
    if (outcome && id === block.answer) return "correct";
    if (tried.includes(id)) return "wrong";
    if (outcome) return "muted";
    if (id === selected) return "selected";
    return "plain";
  };

  return (
    <div className="quiz">
      <RichText text={block.question} className="board-prose" />
      <div className="quiz-choices" role="radiogroup">
        {block.choices.map((choice) => {
          const state = look(choice.id);
          return (
            <button
              key={choice.id}
              type="button"
              role="radio"
              aria-checked={choice.id === selected}
              className={`quiz-choice is-${state}`}
              disabled={outcome !== undefined || tried.includes(choice.id)}
              onClick={() => setSelected(choice.id)}
            >
              <span className="quiz-key">{choice.id}</span>
              <span className="quiz-text">
                <InlineText text={choice.text} />
              </span>
              {state === "correct" && (
                <span className="quiz-mark">
                  <Icon name="check" /> {outcome === "right" ? "yes" : "this one"}
                </span>
              )}
              {state === "wrong" && (
                <span className="quiz-mark">
                  <Icon name="x" /> not this
                </span>
              )}
            </button>
          );
        })}
      </div>
      {outcome === undefined && tried.length > 0 && (
        <div className="fix-box look-again">
          <span className="kicker">Look again</span>
          <span className="hand">
            <InlineText text={block.lookAgain} />
          </span>
        </div>
      )}
      {outcome !== undefined && block.explanation && <RichText text={block.explanation} className="quiz-explanation" />}
      {outcome === undefined && (
        <div className="quiz-row">
          <Button variant="primary" icon="check" disabled={selected === undefined} onClick={check}>
            Check
          </Button>
          <span className="caption">{tried.length === 1 ? "One more try." : ""}</span>
        </div>
      )}
    </div>
  );
}
