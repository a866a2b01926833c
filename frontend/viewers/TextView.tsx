// A text file as numbered lines, each review note drawn under the line it is about.
import { useEffect, useRef } from "react";
import type { TextLines, WorkNote } from "../api";
import { Icon } from "../ui";

/** At most this many lines of a text are drawn. */
export const MAX_SHOWN_LINES = 5000;

export interface TextPlan {
  /** The notes of each drawn line, in list order. */
  byLine: Map<number, WorkNote[]>;
  /** Notes on no drawn line (line 0, negative, or past the last drawn line). */
  unplaced: WorkNote[];
}

/** Kinds of text written as sentences: their long lines wrap, where code keeps its lines. */
const proseExtensions = new Set(["txt", "text", "md", "markdown", "rst", "org", "adoc"]);

/** A text file of this extension (without the dot) is prose. */
export function isProse(ext: string): boolean {
  return proseExtensions.has(ext.toLowerCase().replace(/^\./, ""));
}

/** Sorts the notes onto the drawn lines. */
export function planNotes(notes: readonly WorkNote[], shownLines: number): TextPlan {
  const byLine = new Map<number, WorkNote[]>();
  const unplaced: WorkNote[] = [];
  for (const note of notes) {
    if (!Number.isInteger(note.line) || note.line < 1 || note.line > shownLines) {
      unplaced.push(note);
      continue;
    }
    const list = byLine.get(note.line) ?? [];
    list.push(note);
    byLine.set(note.line, list);
  }
  return { byLine, unplaced };
}

export function NoteLine({ note, className }: { note: WorkNote; className: string }) {
  return (
    <div className={`${className} ${note.kind}`} data-line={note.line}>
      <Icon name={note.kind === "fix" ? "bulb" : "check"} />
      <span className="ln-note-text">{note.text}</span>
    </div>
  );
}

/** Notes that could not be placed in the view, listed above it. */
export function UnplacedNotes({ notes, className }: { notes: readonly WorkNote[]; className: string }) {
  if (notes.length === 0) return null;
  return (
    <div className={className} role="list" aria-label="Notes not tied to a line">
      <p className="kicker">Notes not tied to a line</p>
      {notes.map((note) => (
        <div role="listitem" key={note.id}>
          <NoteLine note={note} className="ln-note" />
        </div>
      ))}
    </div>
  );
}

export function TextView({
  text,
  notes,
  focusLine,
  prose = false,
}: {
  text: TextLines;
  notes: readonly WorkNote[];
  focusLine?: number | null;
  /** Long lines wrap instead of scrolling sideways. */
  prose?: boolean;
}) {
  const well = useRef<HTMLDivElement>(null);
  const shown = text.lines.slice(0, MAX_SHOWN_LINES);
  const cut = text.truncated || text.lines.length > MAX_SHOWN_LINES;
  const { byLine, unplaced } = planNotes(notes, shown.length);

  useEffect(() => {
    if (focusLine == null) return;
    const row = well.current?.querySelector(`.ln[data-line="${focusLine}"]`);
    row?.scrollIntoView?.({ behavior: "smooth", block: "center" });
  }, [focusLine, text]);

  return (
    <div className="viewer-text">
      {text.note && (
        <p className="viewer-text-doubt" role="note">
          {text.note}
        </p>
      )}
      <UnplacedNotes notes={unplaced} className="ln-unplaced" />
      {/* Long lines of code scroll sideways, so the well takes the focus for the keyboard to scroll it. */}
      <div
        className={prose ? "code-well is-prose" : "code-well"}
        ref={well}
        role="region"
        aria-label="The file’s lines"
        // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex
        tabIndex={0}
      >
        {shown.map((line, index) => {
          const number = index + 1;
          const lineNotes = byLine.get(number);
          const tone = lineNotes && (lineNotes.some((note) => note.kind === "fix") ? "flag" : "praise");
          const className = ["ln", tone, number === focusLine && "cursor"].filter(Boolean).join(" ");
          return (
            <div key={number} className="ln-group">
              <div className={className} data-line={number}>
                <span className="ln-number">{number}</span>
                <span className="ln-text">{line === "" ? " " : line}</span>
              </div>
              {lineNotes?.map((note) => <NoteLine key={note.id} note={note} className="ln-note" />)}
            </div>
          );
        })}
        {cut && (
          <div className="ln cut">
            <span className="ln-number" />
            <span className="ln-text">… the rest is cut off here. Open it in your editor to see all of it.</span>
          </div>
        )}
      </div>
    </div>
  );
}
