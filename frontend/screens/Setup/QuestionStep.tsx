// One setup question: its choices (with number keys) or a text, then Skip and Continue.
import { useEffect } from "react";
import { Button, ButtonBase, focusAtEnd, Icon } from "../../ui";
import { OTHER_ANSWER } from "./setup_flow";
import type { SetupFlow } from "./use_setup";

const OWN_WORDS = "own_words";

export function QuestionStep({ flow }: { flow: SetupFlow }) {
  const { setup, question, index, selected, text, setText, error, sending, busy, canSend, textArea } = flow;
  const textQuestion = question?.kind === "text";
  // A text question takes the focus at once, after any answer kept for it ("Something else"
  // moves it there itself).
  useEffect(() => {
    if (textQuestion) focusAtEnd(textArea.current);
  }, [textQuestion, textArea]);
  if (!setup || !question) return null;
  const total = setup.questions.length;
  const last = index === total - 1;
  const choices = question.kind === "choice" ? [...(question.choices ?? []), OTHER_ANSWER] : [];
  const typed = question.kind === "text" || selected === OTHER_ANSWER;
  const ownWords = question.id === OWN_WORDS;
  return (
    <>
      <p className="caption">
        {index + 1} of {total}
        {!question.required && " · optional"}
      </p>
      <h1 className="board-display" id="setup-question">
        {question.text}
      </h1>
      {choices.length > 0 && (
        <div className="setup-options" role="group" aria-labelledby="setup-question">
          {choices.map((choice, i) => (
            <ButtonBase
              key={choice}
              className={selected === choice ? "setup-option is-selected" : "setup-option"}
              aria-pressed={selected === choice}
              aria-keyshortcuts={i < 9 ? String(i + 1) : undefined}
              disabled={sending}
              onClick={() => flow.choose(choice)}
            >
              <span className="kbd" aria-hidden="true">
                {i + 1}
              </span>
              {choice === OTHER_ANSWER ? "Something else" : choice}
            </ButtonBase>
          ))}
        </div>
      )}
      {typed && (
        <textarea
          ref={textArea}
          className="setup-text"
          aria-label="Your answer"
          rows={ownWords ? 4 : 2}
          placeholder={
            ownWords ? "e.g. I’m writing the server in Python; my teammate does the client." : "Type your answer"
          }
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      )}
      {error && (
        <p className="error-line" role="alert">
          <Icon name="x" />
          {error}
        </p>
      )}
      <div className="takeover-actions">
        {index > 0 && (
          <Button variant="quiet" icon="left" onClick={flow.previous}>
            Back
          </Button>
        )}
        <span className="spacer" />
        {!question.required && (
          <Button variant="quiet" disabled={busy} onClick={flow.skip}>
            Skip
          </Button>
        )}
        <Button variant="primary" disabled={!canSend} loading={sending} onClick={flow.send}>
          {last ? "Make my plan" : "Continue"}
        </Button>
      </div>
    </>
  );
}
