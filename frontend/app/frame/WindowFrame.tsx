import { useEffect, useRef, type ReactNode } from "react";
import { BoardBackground } from "./BoardBackground";
import { Rail } from "./Rail";
import { TitleBar } from "./TitleBar";

/** The window: the title bar over the board, with the rail unless bare, and the board's
 * drawing unless told not to (while loading, before the preferences that shape it are read).
 * While a full-window flow covers it, everything below the title bar is inert: out of reach
 * of the keyboard, the pointer and assistive technology. */
export function WindowFrame({
  bare = false,
  drawing = true,
  covered = false,
  children,
}: {
  bare?: boolean;
  drawing?: boolean;
  covered?: boolean;
  children?: ReactNode;
}) {
  const app = useRef<HTMLDivElement>(null);
  useEffect(() => {
    app.current?.toggleAttribute("inert", covered);
  }, [covered]);
  return (
    <div className="win">
      <TitleBar />
      <div className={bare ? "app bare" : "app"} ref={app}>
        {drawing && <BoardBackground />}
        {!bare && <Rail />}
        {children}
      </div>
    </div>
  );
}
