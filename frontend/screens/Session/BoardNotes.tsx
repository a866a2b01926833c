// The lines the board shows below its items: the running action, a failure with its retry,
// and the offer to stop at a wrap-up.
import { Block, Button, Icon } from "../../ui";

/** What the screen is doing while an action runs. */
export function BusyBlock({ line }: { line: string }) {
  return (
    <Block className="board-busy" role="status">
      <p className="busy-line">
        <span className="chalk-dots" aria-hidden="true">
          <i />
          <i />
          <i />
        </span>
        {line}
      </p>
      <span className="skel hand" aria-hidden="true" />
      <span className="skel" style={{ width: "85%" }} aria-hidden="true" />
      <span className="skel" style={{ width: "60%" }} aria-hidden="true" />
    </Block>
  );
}

export function FailureBlock({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <Block className="board-failure" role="alert">
      <p className="status-line bad">
        <Icon name="x" />
        {message}
      </p>
      <Button icon="refresh" onClick={onRetry}>
        Try again
      </Button>
    </Block>
  );
}

export function StopHere({ onEnd, onKeepGoing }: { onEnd: () => void; onKeepGoing: () => void }) {
  return (
    <Block className="stop-here">
      <p className="board-note">Want to stop here?</p>
      <div className="row">
        <Button variant="primary" icon="check" onClick={onEnd}>
          End session
        </Button>
        <Button variant="quiet" onClick={onKeepGoing}>
          Keep going
        </Button>
      </div>
    </Block>
  );
}
