import type { ReactNode } from "react";
import { BoardBackground } from "./BoardBackground";
import { Rail } from "./Rail";
import { TitleBar } from "./TitleBar";

/** The window: the title bar over the board, with the rail unless bare, and the board's
 * drawing unless told not to (while loading, before the preferences that shape it are read). */
export function WindowFrame({
  bare = false,
  drawing = true,
  children,
}: {
  bare?: boolean;
  drawing?: boolean;
  children?: ReactNode;
}) {
  return (
    <div className="win">
      <TitleBar />
      <div className={bare ? "app bare" : "app"}>
        {drawing && <BoardBackground />}
        {!bare && <Rail />}
        {children}
      </div>
    </div>
  );
}
