// "Finish later?": closing the takeover before it is done.
import { LeaveQuestion, plural } from "../../ui";
import { leftToAsk } from "./setup_flow";
import type { SetupFlow } from "./use_setup";

export function FinishLater({ flow }: { flow: SetupFlow }) {
  const left = flow.setup ? leftToAsk(flow.setup) : 0;
  const said =
    flow.phase === "planning"
      ? "Your plan keeps going and will be here."
      : `Your answers are saved${left > 0 ? ` — ${plural(left, "question")} left` : ""}.`;
  return (
    <LeaveQuestion
      question="Finish later?"
      said={said}
      leave="Finish later"
      onStay={() => flow.setConfirming(false)}
      onLeave={flow.closeSetup}
    />
  );
}
