// The full-window flow that sets one assignment up: questions, then the plan, then the code folder.
import { useEffect, useRef } from "react";
import { Button, isTyping, Takeover, TakeoverBody, TakeoverHeader } from "../../ui";
import { CodeStep } from "./CodeStep";
import { FinishLater } from "./FinishLater";
import { PlanStep } from "./PlanStep";
import { QuestionStep } from "./QuestionStep";
import { asked, busyTitles, codeFolderChoices, OTHER_ANSWER } from "./setup_flow";
import { useSetup, type SetupFlow, type SetupProps } from "./use_setup";
import "./setup.css";

function Waiting({ title }: { title: string }) {
  return (
    <div className="setup-waiting" role="status">
      <p className="board-display">{title}</p>
      {[80, 64, 72].map((width) => (
        <div key={width} className="skel" style={{ width: `${width}%` }} />
      ))}
    </div>
  );
}

function Failed({ flow }: { flow: SetupFlow }) {
  return (
    <>
      <h1 className="board-display">That didn’t work</h1>
      <p className="body" role="alert">
        {flow.error}
      </p>
      <div className="takeover-actions">
        <Button variant="quiet" onClick={flow.closeSetup}>
          Finish later
        </Button>
        {flow.retry && (
          <Button variant="primary" icon="refresh" onClick={flow.retry}>
            Try again
          </Button>
        )}
      </div>
    </>
  );
}

/** The keys of the takeover, on the window: the code step's 1 to 3, and a question's digits and Enter (Escape is the takeover's own). */
function useSetupKeys(flow: SetupFlow) {
  const latest = useRef(flow);
  latest.current = flow;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current;
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      if (now.phase === "code") {
        const option = Number(event.key) - 1;
        if (!now.sending && Number.isInteger(option) && option >= 0 && option < codeFolderChoices.length) {
          event.preventDefault();
          now.chooseCodeFolder(option);
        }
        return;
      }
      const { question } = now;
      if (!question || now.confirming) return;
      if (question.kind === "choice" && !isTyping() && /^[1-9]$/.test(event.key)) {
        if (now.busy) return;
        const choices = question.choices ?? [];
        const number = Number(event.key);
        if (number <= choices.length) now.choose(choices[number - 1]);
        else if (number === choices.length + 1) now.choose(OTHER_ANSWER);
        else return;
        event.preventDefault();
        return;
      }
      // On a button, Enter presses that button.
      if (event.key === "Enter" && !event.shiftKey && !(document.activeElement instanceof HTMLButtonElement)) {
        event.preventDefault();
        now.send();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

export function SetupTakeover(props: SetupProps) {
  const flow = useSetup(props);
  useSetupKeys(flow);
  const { phase, setup, name, question, index } = flow;

  const trail =
    question && setup
      ? {
          label: `Question ${index + 1} of ${setup.questions.length}`,
          marks: setup.questions.map((entry, i) => (i === index ? "now" : asked(setup, entry) ? "done" : null)),
        }
      : undefined;

  const body = () => {
    switch (phase) {
      case "reading":
      case "asking":
      case "planning":
        return <Waiting title={busyTitles[phase]} />;
      case "question":
        return <QuestionStep flow={flow} />;
      case "plan":
        return <PlanStep flow={flow} />;
      case "code":
        return <CodeStep flow={flow} />;
      case "error":
        return <Failed flow={flow} />;
    }
  };

  return (
    <Takeover label={`Set up ${name}`} onEscape={flow.close}>
      <TakeoverHeader kicker={name ? `Setting up · ${name}` : "Setting up"} trail={trail} onClose={flow.close} />
      <TakeoverBody stepKey={phase === "question" ? `question-${index}` : phase} wide={phase === "plan"}>
        {body()}
      </TakeoverBody>
      {flow.confirming && <FinishLater flow={flow} />}
    </Takeover>
  );
}
