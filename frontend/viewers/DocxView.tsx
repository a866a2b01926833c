// A Word document converted in the page, with the review notes after the paragraphs they quote.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { coursesApi, errorText, type WorkNote } from "../api";
import { convertDocx, type DocxResult } from "./docx_html";
import { placeNotes } from "./docx_notes";
import { NoteLine } from "./TextView";
import { Skeleton } from "./Skeleton";

export interface DocxViewProps {
  fileId: number;
  onError: (text: string) => void;
  notes?: readonly WorkNote[];
  focusLine?: number | null;
}

const NO_NOTES: readonly WorkNote[] = [];

export function DocxView({ fileId, onError, notes = NO_NOTES, focusLine = null }: DocxViewProps) {
  const [result, setResult] = useState<DocxResult | null>(null);
  const [unplaced, setUnplaced] = useState<WorkNote[]>([]);
  const page = useRef<HTMLDivElement>(null);
  const load = useRef(0);
  const reportError = useRef(onError);
  reportError.current = onError;

  useEffect(() => {
    const token = ++load.current;
    const current = () => load.current === token;
    setResult(null);
    setUnplaced([]);
    coursesApi
      .readFileBytes(fileId)
      .then((bytes) => convertDocx(bytes))
      .then(
        (converted) => current() && setResult(converted),
        (error: unknown) => current() && reportError.current(errorText(error)),
      );
    const loads = load;
    return () => {
      // A reply after the file changed or the view went away is dropped.
      if (current()) loads.current++;
    };
  }, [fileId]);

  const empty = result !== null && (result.html.textContent ?? "").trim() === "" && !result.html.querySelector("img");

  useLayoutEffect(() => {
    const root = page.current;
    if (!root || !result || empty) return;
    root.replaceChildren(result.html.cloneNode(true));
  }, [result, empty]);

  useLayoutEffect(() => {
    const root = page.current;
    if (!root || !result || empty) return;
    setUnplaced(placeNotes(root, notes));
  }, [result, empty, notes]);

  useEffect(() => {
    if (focusLine == null || !result) return;
    const note = page.current?.parentElement?.querySelector(`.docx-ardel-note[data-line="${focusLine}"]`);
    note?.classList.add("is-focus");
    note?.scrollIntoView?.({ behavior: "smooth", block: "center" });
  }, [focusLine, result, notes]);

  // Links inside the document lead nowhere from here.
  useEffect(() => {
    const element = page.current;
    if (!element) return;
    const swallowLinks = (event: MouseEvent) => {
      if (event.target instanceof Element && event.target.closest("a")) event.preventDefault();
    };
    element.addEventListener("click", swallowLinks);
    return () => element.removeEventListener("click", swallowLinks);
  }, [result, empty]);

  if (!result) return <Skeleton widths={[45, 80, 70]} />;
  if (empty) {
    return (
      <div className="empty">
        <p className="board-note">This document is empty</p>
      </div>
    );
  }
  return (
    <div className="docx-view">
      {unplaced.length > 0 && (
        <div className="docx-page docx-unplaced">
          <p className="kicker">Notes not tied to a paragraph</p>
          {unplaced.map((note) => (
            <NoteLine key={note.id} note={note} className={`docx-ardel-note`} />
          ))}
        </div>
      )}
      <div className="docx-page" ref={page} />
      {result.warnings > 0 && <p className="caption">Some formatting couldn't be shown here. The text is complete.</p>}
    </div>
  );
}
