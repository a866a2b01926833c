// The graph tab: up to five expressions in x drawn live, a slider for every other letter,
// and a view that drags and zooms.
import { useMemo, useRef, useState, type PointerEvent, type WheelEvent } from "react";
import type { ChalkColour, PlotSpec } from "../../../board/contract";
import { chalkColours, Plot } from "../../../board/render";
import { Button, Chip } from "../../../ui";
import { graphMessage, twoDecimals } from "./messages";
import { panned, parseLine, pointAt, startView, zoomed, type AreaBox, type GraphView } from "./graph_view";

export const MAX_LINES = 5;
const lineColours: readonly ChalkColour[] = ["text", "label", "now", "ok", "fix"];
const WHEEL_FACTOR = 1.15;
const BUTTON_FACTOR = 1.5;

interface Slider {
  value: number;
  min: number;
  max: number;
}
const defaultSlider: Slider = { value: 1, min: -10, max: 10 };

const boxOf = (element: Element): AreaBox => {
  const { left, top, width, height } = element.getBoundingClientRect();
  return { left, top, width, height };
};

export function GraphTab({ onSend }: { onSend: (text: string) => void }) {
  const [lines, setLines] = useState([{ id: 1, source: "a x^2 + b" }]);
  const nextId = useRef(2);
  const [sliders, setSliders] = useState<Readonly<Record<string, Slider>>>({});
  const [view, setView] = useState<GraphView>(startView);
  const [hover, setHover] = useState<{ x: number; y: number } | null>(null);
  const drag = useRef<{ x: number; y: number } | null>(null);
  const inputs = useRef(new Map<number, HTMLInputElement>());

  const parsed = useMemo(() => lines.map((line) => parseLine(line.source)), [lines]);
  const names = useMemo(
    () => [...new Set(parsed.flatMap((line) => (line.kind === "curve" ? line.vars : [])))],
    [parsed],
  );
  const slider = (name: string) => sliders[name] ?? defaultSlider;
  const values = useMemo(
    () => Object.fromEntries(names.map((name) => [name, (sliders[name] ?? defaultSlider).value])),
    [names, sliders],
  );
  const curves = useMemo(
    () =>
      parsed.flatMap((line, i) =>
        line.kind === "curve" ? [{ expr: line.expr, color: lineColours[i % lineColours.length] }] : [],
      ),
    [parsed],
  );
  const plot = useMemo<PlotSpec | null>(
    () => (curves.length ? { x: [...view.x], y: [...view.y], curves } : null),
    [curves, view],
  );

  const addLine = () => {
    if (lines.length >= MAX_LINES) return;
    const id = nextId.current++;
    setLines([...lines, { id, source: "" }]);
    requestAnimationFrame(() => inputs.current.get(id)?.focus());
  };
  const removeLine = (id: number) =>
    setLines(lines.length === 1 ? [{ id, source: "" }] : lines.filter((line) => line.id !== id));
  const setSlider = (name: string, change: Partial<Slider>) =>
    setSliders({ ...sliders, [name]: { ...slider(name), ...change } });

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    drag.current = { x: event.clientX, y: event.clientY };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const area = boxOf(event.currentTarget);
    setHover(pointAt(view, area, event.clientX, event.clientY));
    const last = drag.current;
    if (!last) return;
    drag.current = { x: event.clientX, y: event.clientY };
    setView(panned(view, area, event.clientX - last.x, event.clientY - last.y));
  };
  const endDrag = () => {
    drag.current = null;
  };
  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    const centre = pointAt(view, boxOf(event.currentTarget), event.clientX, event.clientY);
    setView(zoomed(view, event.deltaY > 0 ? WHEEL_FACTOR : 1 / WHEEL_FACTOR, centre));
  };

  return (
    <div className="graph">
      <div
        className="graph-area"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
        onPointerLeave={() => {
          endDrag();
          setHover(null);
        }}
        onWheel={onWheel}
      >
        {plot ? (
          <Plot plot={plot} vars={values} />
        ) : (
          <p className="graph-empty caption">Type an expression in x to draw it.</p>
        )}
      </div>
      <div className="graph-tools">
        <span className="caption num graph-point">
          {hover ? `(${hover.x.toFixed(2)}, ${hover.y.toFixed(2)})` : "Drag to move · scroll to zoom"}
        </span>
        <Chip icon="plus" onClick={() => setView(zoomed(view, 1 / BUTTON_FACTOR))}>
          Zoom in
        </Chip>
        <Chip icon="minimize" onClick={() => setView(zoomed(view, BUTTON_FACTOR))}>
          Zoom out
        </Chip>
        <Chip
          icon="home"
          title="Back to the start view"
          aria-label="Back to the start view"
          onClick={() => setView(startView)}
        />
      </div>
      <ol className="graph-lines">
        {lines.map((line, i) => {
          const result = parsed[i];
          return (
            <li key={line.id} className={result.kind === "error" ? "graph-line is-bad" : "graph-line"}>
              <span
                className="graph-swatch"
                style={{ background: chalkColours[lineColours[i % lineColours.length]] }}
              />
              <span className="graph-y mono" aria-hidden="true">
                y =
              </span>
              <input
                ref={(element) => {
                  if (element) inputs.current.set(line.id, element);
                  else inputs.current.delete(line.id);
                }}
                className="graph-input mono"
                aria-label={`Expression ${i + 1}`}
                aria-invalid={result.kind === "error" || undefined}
                spellCheck={false}
                autoComplete="off"
                placeholder="x^2 − 3x + 1"
                value={line.source}
                onChange={(event) =>
                  setLines(
                    lines.map((other) => (other.id === line.id ? { ...other, source: event.target.value } : other)),
                  )
                }
                onKeyDown={(event) => {
                  if (event.key === "Enter" && !event.nativeEvent.isComposing) {
                    event.preventDefault();
                    addLine();
                  }
                }}
              />
              <Button
                variant="icon-only"
                icon="x"
                title="Remove"
                aria-label="Remove"
                onClick={() => removeLine(line.id)}
              />
              {result.kind === "error" && <p className="status-line bad graph-error">{result.message}</p>}
            </li>
          );
        })}
      </ol>
      {lines.length < MAX_LINES && (
        <Button variant="quiet" icon="plus" onClick={addLine}>
          Add a line
        </Button>
      )}
      {names.length > 0 && (
        <div className="graph-sliders">
          {names.map((name) => {
            const { value, min, max } = slider(name);
            const step = max - min === 0 ? 0.1 : (max - min) / 200;
            return (
              <div key={name} className="graph-slider">
                <span className="graph-slider-name mono">{`${name} = ${twoDecimals(value)}`}</span>
                <input
                  type="number"
                  className="graph-bound"
                  aria-label={`${name} from`}
                  defaultValue={min}
                  onChange={(event) => {
                    const next = event.target.valueAsNumber;
                    if (Number.isFinite(next)) setSlider(name, { min: next });
                  }}
                />
                <input
                  type="range"
                  aria-label={name}
                  min={min}
                  max={max}
                  step={step}
                  value={value}
                  onChange={(event) => setSlider(name, { value: event.target.valueAsNumber })}
                />
                <input
                  type="number"
                  className="graph-bound"
                  aria-label={`${name} to`}
                  defaultValue={max}
                  onChange={(event) => {
                    const next = event.target.valueAsNumber;
                    if (Number.isFinite(next)) setSlider(name, { max: next });
                  }}
                />
              </div>
            );
          })}
        </div>
      )}
      {plot && (
        <Button
          icon="chat"
          onClick={() =>
            onSend(
              graphMessage(
                curves.map((curve) => curve.expr),
                names.map((name) => [name, values[name]] as const),
                view.x,
              ),
            )
          }
        >
          Ask the ardel about this
        </Button>
      )}
    </div>
  );
}
