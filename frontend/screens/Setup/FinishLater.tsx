// "Finish later?": closing the takeover before it is done.
import { Button, plural, useModal } from "../../ui";
import { leftToAsk } from "./setup_flow";
import type { SetupFlow } from "./use_setup";

export function FinishLater({ flow }: { flow: SetupFlow }) {
  const box = useModal<HTMLDivElement>(() => flow.setConfirming(false));
  const left = flow.setup ? leftToAsk(flow.setup) : 0;
  const said =
    flow.phase === "planning"
      ? "Your plan keeps going and will be here."
      : `Your answers are saved${left > 0 ? ` — ${plural(left, "question")} left` : ""}.`;
  return (
    <div className="finish-later float" role="alertdialog" aria-modal="true" aria-label="Finish later?" ref={box}>
      <p>Finish later? {said}</p>
      <div className="takeover-actions">
        <span className="spacer" />
        <Button variant="quiet" onClick={() => flow.setConfirming(false)}>
          Keep going
        </Button>
        <Button onClick={flow.closeSetup}>Finish later</Button>
      </div>
    </div>
  );
}
