import { useLayoutEffect, useRef, type ReactNode } from "react";
import { useApp } from "../../state";
import { focusArrival, useArrivalFocus, useFocusKeeper, useModalOpen } from "../../ui";
import { BoardBackground } from "./BoardBackground";
import { Rail } from "./Rail";
import { TitleBar } from "./TitleBar";

/** The window: the title bar over the board, with the rail unless bare, and the board's
 * drawing unless told not to (while loading, before the preferences that shape it are read).
 * While a full-window flow covers it, everything below the title bar is inert: out of reach
 * of the keyboard, the pointer and assistive technology. Beside the rail, "Skip to content"
 * is the first Tab stop; on every navigation the focus goes to the new screen's heading (or
 * first control), and the focus never falls to the page (`useFocusKeeper`). */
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
  const modal = useModalOpen();
  useFocusKeeper();
  // Inert once the covering flow is drawn and holds the focus (its code may still be on its
  // way: until then the focus stays where it was), and open again in the commit that closes
  // it, so the focus given back as the flow closes finds the screen there.
  const veiled = covered && modal;
  useLayoutEffect(() => {
    app.current?.toggleAttribute("inert", veiled);
  }, [veiled]);
  // A new place: another route, or signing in (the frame stays, its content changes).
  const { route, account } = useApp();
  useArrivalFocus(app, JSON.stringify([bare, account === null, route ?? null]));
  return (
    <div className="win">
      {!bare && (
        <a
          className="skip-link"
          href="#content"
          onClick={(event) => {
            event.preventDefault();
            focusArrival(app.current);
          }}
        >
          Skip to content
        </a>
      )}
      <TitleBar />
      <div className={bare ? "app bare" : "app"} id={bare ? undefined : "content"} ref={app}>
        {drawing && <BoardBackground />}
        {!bare && <Rail />}
        {children}
      </div>
    </div>
  );
}
