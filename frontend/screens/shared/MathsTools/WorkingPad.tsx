// The working pad: numbered lines per question, each typeset as it is typed, with the
// previous page's working faintly behind; the whole page goes into the student's message.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { padValue, plainToTex } from "../../../board/engine";
import { Tex } from "../../../board/render";
import { Button, Chip, SelectField } from "../../../ui";
import { padKeys } from "./keys";
import { workingMessage } from "./messages";
import { padKey, padPages, readGhost, readPads, writeGhost, writePads, type Pads } from "./pad_store";

export interface PadQuestion {
  label: string;
  text: string;
}

export interface WorkingPadProps {
  questions: readonly PadQuestion[];
  /** "a" + assignment id, or "c" + course id: whose pads these are. */
  scope: string;
  /** The question to show, when the pad is opened for one. */
  ask: string | null;
  /** Grows with every opening, so asking for the same question again switches back to it. */
  askId: number;
  onSend: (text: string) => void;
}

const blank = (line: string) => line.trim() === "";
const hasWork = (lines: readonly string[] | undefined) => (lines ?? []).some((line) => !blank(line));

export function WorkingPad({ questions, scope, ask, askId, onSend }: WorkingPadProps) {
  const pages = useMemo(() => padPages(questions), [questions]);
  const [pads, setPads] = useState<Pads>(() => readPads(scope));
  const [ghostOn, setGhostOn] = useState(readGhost);
  const [current, setCurrent] = useState(() =>
    Math.max(
      0,
      pages.findIndex((page) => page.label === ask),
    ),
  );
  const [sent, setSent] = useState(false);
  const inputs = useRef<Array<HTMLInputElement | null>>([]);
  const lastFocused = useRef<number | null>(null);
  const pendingCaret = useRef<{ row: number; at: number | "end"; focus: boolean } | null>(null);

  useEffect(() => {
    const asked = pages.findIndex((page) => page.label === ask);
    if (asked >= 0) setCurrent(asked);
  }, [ask, askId, pages]);

  const page = pages[Math.min(current, pages.length - 1)];
  const key = padKey(page);
  const lines = pads.get(key) ?? [];
  const ghostPage = pages
    .slice(0, page.index)
    .reverse()
    .find((earlier) => hasWork(pads.get(padKey(earlier))));
  const ghost = ghostOn && ghostPage ? (pads.get(padKey(ghostPage)) ?? []) : [];
  const rows = Math.max(lines.length, ghost.length, 1);

  useLayoutEffect(() => {
    const caret = pendingCaret.current;
    if (!caret) return;
    pendingCaret.current = null;
    const input = inputs.current[caret.row];
    if (!input) return;
    if (caret.focus) input.focus();
    const at = caret.at === "end" ? input.value.length : caret.at;
    input.setSelectionRange(at, at);
  });

  const change = (next: string[], caret?: { row: number; at: number | "end"; focus?: boolean }) => {
    const updated = new Map(pads).set(key, next);
    setPads(updated);
    writePads(scope, updated);
    setSent(false);
    if (caret) pendingCaret.current = { focus: true, ...caret };
  };
  const padded = (upTo: number) => [...lines, ...Array<string>(Math.max(0, upTo - lines.length)).fill("")];
  const setLine = (row: number, text: string) => {
    const next = padded(row + 1);
    next[row] = text;
    change(next);
  };
  const insertAfter = (row: number) => {
    const next = padded(row + 1);
    next.splice(row + 1, 0, "");
    change(next, { row: row + 1, at: 0 });
  };
  const removeRow = (row: number) => {
    if (rows === 1) {
      change([], { row: 0, at: 0 });
      return;
    }
    const next = padded(rows);
    next.splice(row, 1);
    change(next, { row: Math.max(0, row - 1), at: "end" });
  };

  const onKey = (row: number, event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    const value = lines[row] ?? "";
    if (event.key === "Enter") {
      event.preventDefault();
      insertAfter(row);
    } else if (event.key === "Backspace" && value === "" && rows > 1) {
      event.preventDefault();
      removeRow(row);
    } else if (event.key === "ArrowUp" && row > 0) {
      event.preventDefault();
      inputs.current[row - 1]?.focus();
    } else if (event.key === "ArrowDown" && row < rows - 1) {
      event.preventDefault();
      inputs.current[row + 1]?.focus();
    }
  };

  const pressKey = (text: string) => {
    const row = lastFocused.current ?? 0;
    const input = inputs.current[row];
    const value = lines[row] ?? "";
    const from = input ? (input.selectionStart ?? value.length) : value.length;
    const to = input ? (input.selectionEnd ?? from) : value.length;
    const next = padded(row + 1);
    next[row] = value.slice(0, from) + text + value.slice(to);
    const keepFocus = document.activeElement === input;
    change(next, { row, at: from + (text === "()" ? 1 : text.length), focus: keepFocus });
  };

  const toggleGhost = () => {
    setGhostOn(!ghostOn);
    writeGhost(!ghostOn);
  };
  const working = hasWork(lines);
  const pageName = page.text === null ? "Your working" : page.label;

  return (
    <div className="pad">
      <div className="pad-head">
        {pages.length > 1 ? (
          <SelectField
            aria-label="Which question"
            value={String(page.index)}
            onChange={(value) => setCurrent(Number(value))}
            options={pages.map((p) => [String(p.index), hasWork(pads.get(padKey(p))) ? `${p.label} ·` : p.label])}
          />
        ) : (
          <strong className="pad-name">{pageName}</strong>
        )}
        {ghostPage && (
          <Chip
            selected={ghostOn}
            title={`Show ${ghostPage.label}'s working faintly behind these lines`}
            onClick={toggleGhost}
          >
            {`Ghost of ${ghostPage.label}`}
          </Chip>
        )}
      </div>
      {page.text !== null && (
        <p className="caption pad-question" title={page.text}>
          {page.text}
        </p>
      )}
      <ol className="pad-lines">
        {Array.from({ length: rows }, (_, row) => {
          const value = lines[row] ?? "";
          const behind = ghost[row]?.trim() ?? "";
          const placeholder =
            behind || (row === 0 && !working && ghost.length === 0 ? "Start with what you know, e.g. 2x + 3 = 7" : "");
          const value_ = blank(value) ? null : padValue(value);
          return (
            <li key={row} className="pad-line">
              <span className="pad-number num" aria-hidden="true">
                {row + 1}
              </span>
              <div className="pad-entry">
                <input
                  ref={(element) => {
                    inputs.current[row] = element;
                  }}
                  className="pad-input mono"
                  aria-label={`Line ${row + 1}`}
                  spellCheck={false}
                  autoComplete="off"
                  value={value}
                  placeholder={placeholder}
                  onFocus={() => (lastFocused.current = row)}
                  onChange={(event) => setLine(row, event.target.value)}
                  onKeyDown={(event) => onKey(row, event)}
                />
                {!blank(value) ? (
                  <span className="pad-typeset">
                    <Tex latex={plainToTex(value)} />
                    {value_ !== null && <span className="caption pad-value">{`= ${value_}`}</span>}
                  </span>
                ) : (
                  behind && (
                    <span className="pad-typeset is-ghost" aria-hidden="true">
                      <Tex latex={plainToTex(behind)} />
                    </span>
                  )
                )}
              </div>
              <Button
                variant="icon-only"
                icon="x"
                className="pad-remove"
                title="Remove this line"
                aria-label={`Remove line ${row + 1}`}
                onClick={() => removeRow(row)}
              />
            </li>
          );
        })}
      </ol>
      <Button variant="quiet" icon="plus" onClick={() => insertAfter(rows - 1)}>
        Add a line
      </Button>
      <div className="pad-keys" role="group" aria-label="Maths symbols">
        {padKeys.map(([label, text]) => (
          <button
            key={label}
            type="button"
            className="key"
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => pressKey(text)}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="pad-send">
        <Button
          variant="primary"
          icon="chat"
          disabled={!working}
          onClick={() => {
            onSend(workingMessage(page, lines));
            setSent(true);
          }}
        >
          Send to ardel
        </Button>
        <span className="caption">
          {sent
            ? "In your message. Add a question if you like, then press Enter."
            : "Goes into your message first, so you can add a question."}
        </span>
      </div>
    </div>
  );
}
