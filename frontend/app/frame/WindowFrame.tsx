import type { ReactNode } from "react";
import { doodleDrawing } from "../art/doodles";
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

/** A row of doodles at 24 px, for choosing the board's look. */
export function DoodleThumbs({ ids }: { ids: readonly string[] }) {
  return (
    <div className="doodle-thumbs" aria-hidden="true">
      {ids.map((id) => (
        <svg key={id} viewBox="0 0 48 48">
          {doodleDrawing(id)}
        </svg>
      ))}
    </div>
  );
}
