import { useEffect, useRef } from "react";
import { Icon } from "./Icon";
import { dialogOpen, useShortcut } from "./keyboard";

const MOUSE_BACK = 3;

/** Goes back: a click, Escape, Alt+Left or the mouse's back button. */
export function BackButton({ label, onClick }: { label: string; onClick: () => void }) {
  const latest = useRef(onClick);
  latest.current = onClick;
  useShortcut((event) => {
    if (event.key === "Escape" || (event.altKey && event.key === "ArrowLeft")) {
      latest.current();
      return true;
    }
    return false;
  });
  useEffect(() => {
    const onRelease = (event: MouseEvent) => {
      if (event.button !== MOUSE_BACK || dialogOpen()) return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener("mouseup", onRelease);
    return () => window.removeEventListener("mouseup", onRelease);
  }, []);
  return (
    <button type="button" className="back" aria-keyshortcuts="Escape Alt+ArrowLeft" onClick={onClick}>
      <Icon name="left" />
      {label}
      <span className="tip" aria-hidden="true">
        Back <span className="kbd">Esc</span>, <span className="kbd">Alt ←</span>
      </span>
    </button>
  );
}
