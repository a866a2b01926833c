// The last, optional step for software: where the code will be written.
import { ButtonBase, Icon } from "../../ui";
import { codeFolderChoices } from "./setup_flow";
import type { SetupFlow } from "./use_setup";

export function CodeStep({ flow }: { flow: SetupFlow }) {
  return (
    <>
      <p className="caption">Last one · optional</p>
      <h1 className="board-display" id="setup-code">
        Where will you write the code?
      </h1>
      <div className="setup-options" role="group" aria-labelledby="setup-code">
        {codeFolderChoices.map((choice, i) => (
          <ButtonBase
            key={choice}
            className="setup-option"
            aria-keyshortcuts={String(i + 1)}
            disabled={flow.sending}
            onClick={() => flow.chooseCodeFolder(i)}
          >
            <span className="kbd" aria-hidden="true">
              {i + 1}
            </span>
            {choice}
          </ButtonBase>
        ))}
      </div>
      <p className="caption with-icon">
        <Icon name="lock" />I only read it. A new folder starts empty; nothing else in your course changes.
      </p>
      {flow.error && (
        <p className="error-line" role="alert">
          <Icon name="x" />
          {flow.error}
        </p>
      )}
    </>
  );
}
