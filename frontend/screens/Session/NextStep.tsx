import { Button } from "../../ui";
import type { Handoff } from "./board_items";

export interface NextStepProps {
  handoff: Handoff | null;
  /** The editor or draft was opened for the latest director item. */
  opened: boolean;
  onHandoff: () => void;
  onCheck: () => void;
  tryQuestion: string | null;
  onPad: () => void;
  onContinue: () => void;
}

/** The centred row under a settled board: hand over to the editor or draft, or go on. */
export function NextStep({ handoff, opened, onHandoff, onCheck, tryQuestion, onPad, onContinue }: NextStepProps) {
  if (handoff) {
    const document = handoff === "document";
    return (
      <div className="next-step">
        {opened ? (
          <>
            <Button onClick={onHandoff}>{document ? "Reopen my draft" : "Reopen VS Code"}</Button>
            <Button variant="primary" icon="search" onClick={onCheck}>
              {document ? "I’ve saved my draft — check it" : "I’ve saved my work — check files"}
            </Button>
          </>
        ) : (
          <Button variant="primary" icon="play" onClick={onHandoff}>
            {document ? "Continue · Open my draft" : "Continue · Open VS Code"}
          </Button>
        )}
      </div>
    );
  }
  return (
    <div className="next-step">
      {tryQuestion !== null && (
        <Button variant="primary" icon="pen" onClick={onPad}>
          Write {tryQuestion} on the pad
        </Button>
      )}
      <Button variant={tryQuestion !== null ? "secondary" : "primary"} icon="play" onClick={onContinue}>
        Continue
      </Button>
    </div>
  );
}
