import { useState } from "react";
import { hintEvent, type BlockEvent, type HintBlock } from "../contract";
import { Button } from "../../ui";
import { RichText } from "./RichText";

export function HintBody({ block, emit }: { block: HintBlock; emit: (event: BlockEvent) => void }) {
  const [shown, setShown] = useState(0);
  const total = block.steps.length;

  const more = () => {
    emit(hintEvent(block.id, shown + 1));
    setShown(shown + 1);
  };

  return (
    // Once the last step is shown its button goes, and the focus goes to that step.
    <div className="hint" data-focus-region data-focus-fallback=".hint-step:last-child">
      {shown === 0 && <p className="caption">Stuck? Hints go one small step at a time.</p>}
      {shown > 0 && (
        <ol className="hint-steps">
          {block.steps.slice(0, shown).map((step, i) => (
            <li key={i} className={i === shown - 1 ? "hint-step arrive" : "hint-step"}>
              <RichText text={step} />
            </li>
          ))}
        </ol>
      )}
      {shown < total && (
        <div className="hint-row">
          <Button variant={shown === 0 ? "secondary" : "quiet"} icon="bulb" onClick={more}>
            {shown === 0 ? "Show a hint" : "Another hint"}
          </Button>
          <span className="caption">
            {shown}/{total}
          </span>
        </div>
      )}
    </div>
  );
}
