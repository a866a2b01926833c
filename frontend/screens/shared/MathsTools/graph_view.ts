// The graph tab's arithmetic: what a line plots, and the view's pan and zoom.
import { ExpressionError, freeVariables, parseExpression } from "../../../board/engine";

export type Range = readonly [number, number];
export interface GraphView {
  x: Range;
  y: Range;
}

export const startView: GraphView = { x: [-10, 10], y: [-5, 5] };
export const MIN_SPAN = 0.001;
export const MAX_SPAN = 100_000;

// The plot's drawing units: 640 × 300, its area from 44 to 620 across and 24 to 266 down.
const drawing = { width: 640, height: 300, left: 44, top: 24, areaWidth: 576, areaHeight: 242 };

/** A line's expression: its text without a leading "y =" or "f(x) =". */
export function lineExpression(source: string): string {
  return source.replace(/^\s*(?:y\s*=|[a-z]\s*\(\s*x\s*\)\s*=)/i, "").trim();
}

export type ParsedLine =
  | { kind: "empty" }
  | { kind: "curve"; expr: string; vars: string[] }
  | { kind: "error"; message: string };

/** What one line draws: nothing, a curve with its free variables, or the parse error to show. */
export function parseLine(source: string): ParsedLine {
  const expr = lineExpression(source);
  if (expr === "") return { kind: "empty" };
  try {
    return { kind: "curve", expr, vars: freeVariables(parseExpression(expr, { vars: "any" })) };
  } catch (error) {
    if (error instanceof ExpressionError) return { kind: "error", message: error.message };
    throw error;
  }
}

export interface AreaBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The plot point under a pointer position over the plot's area on screen. */
export function pointAt(view: GraphView, area: AreaBox, clientX: number, clientY: number): { x: number; y: number } {
  const fx = (((clientX - area.left) / area.width) * drawing.width - drawing.left) / drawing.areaWidth;
  const fy = 1 - (((clientY - area.top) / area.height) * drawing.height - drawing.top) / drawing.areaHeight;
  return { x: view.x[0] + fx * (view.x[1] - view.x[0]), y: view.y[0] + fy * (view.y[1] - view.y[0]) };
}

/** The view dragged by a pointer move of (moveX, moveY) screen pixels over the area. */
export function panned(view: GraphView, area: AreaBox, moveX: number, moveY: number): GraphView {
  const dx = (moveX / area.width) * (drawing.width / drawing.areaWidth) * (view.x[1] - view.x[0]);
  const dy = (moveY / area.height) * (drawing.height / drawing.areaHeight) * (view.y[1] - view.y[0]);
  return { x: [view.x[0] - dx, view.x[1] - dx], y: [view.y[0] + dy, view.y[1] + dy] };
}

/** The view zoomed by a factor around a point (its middle when none is given); unchanged past the span limits. */
export function zoomed(view: GraphView, factor: number, centre?: { x: number; y: number }): GraphView {
  const span = (view.x[1] - view.x[0]) * factor;
  if (span < MIN_SPAN || span > MAX_SPAN) return view;
  const cx = centre?.x ?? (view.x[0] + view.x[1]) / 2;
  const cy = centre?.y ?? (view.y[0] + view.y[1]) / 2;
  return {
    x: [cx - (cx - view.x[0]) * factor, cx + (view.x[1] - cx) * factor],
    y: [cy - (cy - view.y[0]) * factor, cy + (view.y[1] - cy) * factor],
  };
}
