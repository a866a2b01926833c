// What did not load, in one sentence, with a way to try again. Shown where the part would
// be, without an alert: the student did not ask for this load.
import { Button, Icon } from "../../../ui";

export function LoadProblem({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div className="load-problem">
      <p className="status-line bad">
        <Icon name="x" />
        {text}
      </p>
      <Button variant="quiet" icon="refresh" onClick={onRetry}>
        Try again
      </Button>
    </div>
  );
}
