import type { ChalkColour, PlotSpec } from "../contract";
import { compileExpression } from "../engine";

// The plot's drawing: 640 × 300 units, plot area from x 44 to 620 and y 24 to 266.
export const view = { width: 640, height: 300, left: 44, right: 620, top: 24, bottom: 266 };
const areaWidth = view.right - view.left;
const areaHeight = view.bottom - view.top;
const curveSamples = 240;
const shadeSamples = 120;
const maxTicks = 50;

/** Tick values for [low, high]: a step of 1, 2, 2.5, 5 or 10 times a power of ten. */
export function niceTicks(low: number, high: number, count = 5): number[] {
  const raw = (high - low) / count;
  if (!(raw > 0) || !Number.isFinite(raw)) return Number.isFinite(low) ? [low] : [];
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * magnitude).find((s) => s >= raw * (1 - 1e-12)) ?? 10 * magnitude;
  if (!(step > 0)) return [low];
  const ticks: number[] = [];
  // The slack is relative to the step, so that very small ranges get ticks too.
  for (let k = Math.ceil(low / step - 1e-9); k * step <= high + 1e-9 * step && ticks.length < maxTicks; k += 1) {
    ticks.push(k * step + 0);
  }
  return ticks;
}

/** A range with its ends in order and apart (equal ends widened by 1), or null when not finite. */
export function normaliseRange(range: readonly number[] | undefined): [number, number] | null {
  if (!range || range.length !== 2 || !range.every(Number.isFinite)) return null;
  const [a, b] = range[0] <= range[1] ? [range[0], range[1]] : [range[1], range[0]];
  return a === b ? [a - 1, a + 1] : [a, b];
}

export const tickLabel = (value: number) => String(Math.round(value * 100) / 100 + 0);
const unit = (value: number) => {
  const text = value.toFixed(1);
  return text === "-0.0" ? "0.0" : text;
};

export interface CurveGeometry {
  path: string;
  colour: ChalkColour;
  label?: string;
  expr: string;
}

export interface PlotGeometry {
  xTicks: { value: number; at: number; label: string }[];
  yTicks: { value: number; at: number; label: string }[];
  curves: CurveGeometry[];
  shade?: { path: string; colour: ChalkColour; label?: string; labelAt: { x: number; y: number } };
  axes: string;
  axisX: number;
  axisY: number;
  points: { x: number; y: number; label?: string }[];
  name: string;
}

export type PlotResult = { geometry: PlotGeometry } | { error: string };

const failed = (reason: string): PlotResult => ({ error: `This diagram didn't draw: ${reason}` });

/** Everything the plot draws, computed from the plot object (and the graph tab's variables). */
export function plotGeometry(plot: PlotSpec, vars?: Readonly<Record<string, number>>): PlotResult {
  const xRange = normaliseRange(plot.x);
  if (!xRange) return failed("its x range is not a pair of numbers.");
  const givenY = plot.y === undefined ? undefined : normaliseRange(plot.y);
  if (givenY === null) return failed("its y range is not a pair of numbers.");
  let curveFunctions: ((x: number) => number)[];
  let shadeFunction: ((x: number) => number) | undefined;
  try {
    curveFunctions = plot.curves.map((curve) => compileExpression(curve.expr, vars));
    shadeFunction = plot.shade ? compileExpression(plot.shade.expr) : undefined;
  } catch (error) {
    return failed(error instanceof Error ? error.message : String(error));
  }

  const [from, to] = xRange;
  const sampleX = (i: number, n: number) => from + ((to - from) * i) / n;
  const samples = curveFunctions.map((f) =>
    Array.from({ length: curveSamples + 1 }, (_, i) => f(sampleX(i, curveSamples))),
  );

  let y0: number;
  let y1: number;
  if (givenY) {
    [y0, y1] = givenY;
  } else {
    const finite = samples.flat().filter(Number.isFinite);
    if (finite.length === 0) {
      [y0, y1] = [-1, 1];
    } else {
      const low = Math.min(0, ...finite);
      const high = Math.max(0, ...finite);
      const pad = high - low === 0 ? 1 : (high - low) * 0.1;
      [y0, y1] = [low - pad, high + pad];
    }
  }

  const mapX = (x: number) => view.left + ((x - from) / (to - from)) * areaWidth;
  const mapY = (y: number) => view.bottom - ((y - y0) / (y1 - y0)) * areaHeight;
  const span = y1 - y0;
  const visible = (y: number) => Number.isFinite(y) && y > y0 - span && y < y1 + span;

  const curves = plot.curves.map((curve, index): CurveGeometry => {
    const commands: string[] = [];
    let lifted = true;
    samples[index].forEach((y, i) => {
      if (!visible(y)) {
        lifted = true;
        return;
      }
      commands.push(`${lifted ? "M" : "L"}${unit(mapX(sampleX(i, curveSamples)))} ${unit(mapY(y))}`);
      lifted = false;
    });
    return {
      path: commands.join(" "),
      colour: curve.color ?? (index === 0 ? "text" : "label"),
      label: curve.label,
      expr: curve.expr,
    };
  });

  let shade: PlotGeometry["shade"];
  if (plot.shade && shadeFunction && Number.isFinite(plot.shade.from) && Number.isFinite(plot.shade.to)) {
    const { from: a, to: b } = plot.shade;
    const at = (x: number, y: number) => `${unit(mapX(x))} ${unit(mapY(y))}`;
    const commands = [`M${at(a, 0)}`];
    for (let j = 0; j <= shadeSamples; j += 1) {
      const x = a + ((b - a) * j) / shadeSamples;
      const y = shadeFunction(x);
      if (Number.isFinite(y)) commands.push(`L${at(x, Math.min(Math.max(y, y0), y1))}`);
    }
    commands.push(`L${at(b, 0)}`, "Z");
    shade = {
      path: commands.join(" "),
      colour: plot.shade.color ?? "now",
      label: plot.shade.label,
      labelAt: { x: mapX((a + b) / 2), y: mapY(0) - 14 },
    };
  }

  const axisY = y0 <= 0 && 0 <= y1 ? mapY(0) : view.bottom;
  const axisX = from <= 0 && 0 <= to ? mapX(0) : view.left;
  const axes = `M${unit(view.left)} ${unit(axisY)} L${unit(view.right)} ${unit(axisY)} M${unit(axisX)} ${unit(view.bottom)} L${unit(axisX)} ${unit(view.top)}`;

  return {
    geometry: {
      xTicks: niceTicks(from, to, 5).map((value) => ({ value, at: mapX(value), label: tickLabel(value) })),
      yTicks: niceTicks(y0, y1, 4).map((value) => ({ value, at: mapY(value), label: tickLabel(value) })),
      curves,
      shade,
      axes,
      axisX,
      axisY,
      points: (plot.points ?? []).map((p) => ({ x: mapX(p.x), y: mapY(p.y), label: p.label })),
      name: `Plot of ${curves.map((c) => c.label || c.expr).join(", ")}`,
    },
  };
}
