// A toast that offers to take the last change back; for the keyboard it sits where the change was.
import { useEffect, useRef, type RefObject } from "react";
import { createPortal } from "react-dom";
import { focusQuietly, Icon, useTabPlace } from "../../ui";

export function UndoToast({
  text,
  onUndo,
  takeFocus,
  box,
  place,
}: {
  text: string;
  onUndo: () => void;
  /** Whether Undo takes the focus when the toast appears (the change was just made here). */
  takeFocus: boolean;
  box: RefObject<HTMLDivElement>;
  /** What follows the toast in the Tab order. */
  place: () => Element | null;
}) {
  const undo = useRef<HTMLButtonElement>(null);
  const focusFirst = useRef(takeFocus);
  useTabPlace(box, place);
  useEffect(() => {
    if (focusFirst.current) focusQuietly(undo.current);
  }, []);
  return createPortal(
    <div className="toast-dock undo-dock" ref={box}>
      <div className="float toast" role="status">
        <Icon name="trash" />
        {text}
        <button
          type="button"
          className="undo"
          ref={undo}
          aria-keyshortcuts="Control+Z"
          title="Undo (Ctrl+Z)"
          onClick={onUndo}
        >
          Undo
        </button>
      </div>
    </div>,
    document.body,
  );
}
