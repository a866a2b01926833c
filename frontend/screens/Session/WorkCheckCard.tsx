import { baseName, type WorkNote } from "../../api";
import { Block, Icon, plural } from "../../ui";
import type { ChangedFile, WorkCheck } from "./board_items";

const changedText = ({ path, lines }: ChangedFile) =>
  `${baseName(path)} ${lines === null ? "(new)" : `(${plural(lines, "line")} changed)`}`;

/** What a work check read and found; a note that names no file shows without its file link. */
export function WorkCheckCard({ check, onNote }: { check: WorkCheck; onNote: (note: WorkNote) => void }) {
  const { reviewed, changed, notes } = check;
  return (
    <Block kicker="Checked your files" className="work-check">
      {reviewed ? (
        <>
          {changed.length > 0 && <p className="caption">Read {changed.map(changedText).join(", ")}</p>}
          <p className="body">
            {notes.length === 0 ? "Nothing new to flag." : `${plural(notes.length, "new note")} on your work:`}
          </p>
        </>
      ) : (
        <p className="body">Nothing changed since the last check. Save your file, then check again.</p>
      )}
      {notes.length > 0 && (
        <ul className="check-notes">
          {notes.map((note) => (
            <li key={note.id} className={`check-note is-${note.kind}`}>
              {typeof note.relPath === "string" && note.relPath !== "" && (
                <button
                  type="button"
                  className="link"
                  title={`Open ${note.relPath} at line ${note.line}`}
                  onClick={() => onNote(note)}
                >
                  <Icon name="file" />
                  {baseName(note.relPath)}:{note.line}
                </button>
              )}
              {note.lineText && <code className="mono note-line">{note.lineText}</code>}
              <p className="body">{note.text}</p>
            </li>
          ))}
        </ul>
      )}
    </Block>
  );
}
