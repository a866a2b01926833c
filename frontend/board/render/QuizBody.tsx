import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { answerEvent, type BlockEvent, type QuizBlock } from "../contract";
import { Button, ButtonBase, focusQuietly, Icon } from "../../ui";
import { InlineText, RichText } from "./RichText";

type Outcome = "right" | "revealed" | undefined;

const steps: Record<string, number> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };

export function QuizBody({ block, emit }: { block: QuizBlock; emit: (event: BlockEvent) => void }) {
  const [selected, setSelected] = useState<string>();
  const [tried, setTried] = useState<string[]>([]);
  const [outcome, setOutcome] = useState<Outcome>();
  // Each press of "Check" replaces it or disables it: the focus then goes on to what follows.
  const [checks, setChecks] = useState(0);
  const group = useRef<HTMLDivElement>(null);
  const explanation = useRef<HTMLDivElement>(null);

  const open = block.choices.filter((choice) => outcome === undefined && !tried.includes(choice.id));
  const tabStop = open.find((choice) => choice.id === selected) ?? open[0];

  useEffect(() => {
    if (checks === 0) return;
    const next = outcome
      ? (explanation.current ?? group.current)
      : group.current?.querySelector<HTMLElement>('[role="radio"][tabindex="0"]');
    focusQuietly(next ?? null);
  }, [checks, outcome]);

  const choose = (id: string) => {
    setSelected(id);
    focusQuietly(group.current?.querySelector<HTMLElement>(`[data-choice="${CSS.escape(id)}"]`) ?? null);
  };
  const onArrow = (event: KeyboardEvent) => {
    const step = steps[event.key];
    const at = open.findIndex((choice) => choice.id === (selected ?? tabStop?.id));
    if (step === undefined || open.length === 0 || at < 0) return;
    event.preventDefault();
    choose(open[(at + step + open.length) % open.length].id);
  };

  const check = () => {
    if (selected === undefined) return;
    setChecks((n) => n + 1);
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
      <div
        ref={group}
        className="quiz-choices focus-target"
        role="radiogroup"
        aria-label="Choices"
        tabIndex={-1}
        onKeyDown={onArrow}
      >
        {block.choices.map((choice) => {
          const state = look(choice.id);
          return (
            <ButtonBase
              key={choice.id}
              role="radio"
              aria-checked={choice.id === selected}
              data-choice={choice.id}
              tabIndex={choice.id === tabStop?.id ? 0 : -1}
              className={`quiz-choice is-${state}`}
              disabled={outcome !== undefined || tried.includes(choice.id)}
              onClick={() => choose(choice.id)}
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
            </ButtonBase>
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
      {outcome !== undefined && block.explanation && (
        <div ref={explanation} tabIndex={-1} className="quiz-explanation focus-target">
          <RichText text={block.explanation} />
        </div>
      )}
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
