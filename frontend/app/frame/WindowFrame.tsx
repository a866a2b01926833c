import type { ReactNode } from "react";
import { BoardBackground } from "./BoardBackground";
import { Rail } from "./Rail";
import { TitleBar } from "./TitleBar";

/** The window: the title bar over the board, with the rail unless bare. */
export function WindowFrame({ bare = false, children }: { bare?: boolean; children?: ReactNode }) {
  return (
    <div className="win">
      <TitleBar />
      <div className={bare ? "app bare" : "app"}>
        <BoardBackground />
        {!bare && <Rail />}
        {children}
      </div>
    </div>
  );
}
