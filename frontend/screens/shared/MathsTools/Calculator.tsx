// The scientific calculator: a history whose lines can be corrected, ans chaining and a
// degrees mode, on the expression engine.
import { useMemo, useRef, useState } from "react";
import { calcEvaluate, formatNumber, type CalcResult } from "../../../board/engine";
import { SegmentedControl } from "../../../ui";
import { historyValues, typedKey, withEntered } from "./calc_history";
import { calcKeys, type CalcKey } from "./keys";

const shownResult = (result: CalcResult) => ("value" in result ? `= ${formatNumber(result.value)}` : result.error);

export function Calculator() {
  const [input, setInput] = useState("");
  const [degrees, setDegrees] = useState(false);
  const [history, setHistory] = useState<readonly string[]>([]);
  const [correcting, setCorrecting] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);

  const { rows, ans: finalAns } = useMemo(() => historyValues(history, degrees), [history, degrees]);
  const ans = correcting !== null && rows[correcting] ? rows[correcting].ans : finalAns;
  const live = input.trim() === "" ? null : calcEvaluate(input, ans, degrees);

  const stopCorrecting = () => {
    setCorrecting(null);
    setInput("");
    setError(null);
  };
  const enter = () => {
    if (input.trim() === "") return;
    const result = calcEvaluate(input, ans, degrees);
    if ("error" in result) {
      setError(result.error);
      return;
    }
    setHistory(withEntered(history, input, correcting));
    stopCorrecting();
  };
  const press = (key: CalcKey) => {
    setError(null);
    if ("action" in key) {
      if (key.action === "enter") enter();
      else if (key.action === "clear") setInput("");
      else setInput(input.slice(0, -1));
    } else {
      setInput(typedKey(input, key.text, history.length > 0));
    }
    field.current?.focus();
  };

  return (
    <div className="calc">
      {rows.length > 0 && (
        <ol className="calc-history" aria-label="History">
          {rows.map((row, i) => (
            <li key={i}>
              <button
                type="button"
                className={i === correcting ? "calc-row is-selected" : "calc-row"}
                title="Correct this line; lines after it that use ans update too"
                onClick={() => {
                  setCorrecting(i);
                  setInput(row.text);
                  setError(null);
                  field.current?.focus();
                }}
              >
                <span className="mono">{row.text}</span>
                <span className={"error" in row.result ? "calc-row-result bad" : "calc-row-result num"}>
                  {shownResult(row.result)}
                </span>
              </button>
            </li>
          ))}
        </ol>
      )}
      {correcting !== null && (
        <p className="caption calc-correcting">
          {`Correcting line ${correcting + 1}. Enter saves it`}
          {correcting < rows.length - 1 && " and updates the lines after it"}
          {". "}
          <button type="button" className="link" onClick={stopCorrecting}>
            Cancel
          </button>
        </p>
      )}
      <div className="field on-card calc-field">
        <input
          ref={field}
          className="mono"
          aria-label="Calculation"
          placeholder="2 sin(30) + √16"
          spellCheck={false}
          autoComplete="off"
          value={input}
          aria-invalid={error ? true : undefined}
          onChange={(event) => {
            setInput(event.target.value);
            setError(null);
          }}
          onKeyDown={(event) => {
            if (event.nativeEvent.isComposing) return;
            if (event.key === "Enter") {
              event.preventDefault();
              enter();
            } else if (event.key === "Escape" && correcting !== null) {
              event.preventDefault();
              event.stopPropagation();
              stopCorrecting();
            }
          }}
        />
      </div>
      <p className={error ? "calc-result status-line bad" : "calc-result num"} aria-live="polite">
        {error ?? (live && "value" in live ? `= ${formatNumber(live.value)}` : " ")}
      </p>
      <div className="calc-mode">
        <SegmentedControl
          label="Angles"
          value={degrees ? "degrees" : "radians"}
          options={[
            ["radians", "Radians"],
            ["degrees", "Degrees"],
          ]}
          onChange={(mode) => setDegrees(mode === "degrees")}
        />
        <span className="caption num">{`ans = ${formatNumber(ans)}`}</span>
      </div>
      <div className="calc-keys" role="group" aria-label="Calculator keys">
        {calcKeys.flat().map((key) => (
          <button
            key={key.label}
            type="button"
            className={
              "action" in key && key.action === "enter"
                ? "key is-equals"
                : "kind" in key && key.kind === "digit"
                  ? "key is-digit"
                  : "key"
            }
            title={key.hint}
            aria-label={"action" in key && key.action === "delete" ? key.hint : undefined}
            onClick={() => press(key)}
          >
            {key.label}
          </button>
        ))}
      </div>
    </div>
  );
}
