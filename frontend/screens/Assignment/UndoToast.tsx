// A toast that offers to take the last change back.
import { createPortal } from "react-dom";
import { Icon } from "../../ui";

export function UndoToast({ text, onUndo }: { text: string; onUndo: () => void }) {
  return createPortal(
    <div className="toast-dock undo-dock">
      <div className="float toast" role="status">
        <Icon name="trash" />
        {text}
        <button type="button" className="undo" onClick={onUndo}>
          Undo
        </button>
      </div>
    </div>,
    document.body,
  );
}
