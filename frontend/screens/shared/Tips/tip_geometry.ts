// Where a coach mark's note goes, and the chalk loop and arrow it draws, in window pixels.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}
export interface Size {
  width: number;
  height: number;
}

const padX = 14;
const padY = 10;
const gap = 40;
const edge = 16;
const topEdge = 40;
const loopInset = 6;
const arrowOffset = 10;
const barb = 14;
const minArrow = 24;

/** What a note should not cover when it can help it: headings and the screen's lead text. */
export const noteObstacles = "main h1, main h2, .page-hero, .strip > *";

/** What a note never covers when any place is free of it: controls, fields and the text being read. */
export const noteControls =
  "button, a[href], input, textarea, select, [role=button], .btn, .field, .chip, .class-card, .round-add, " +
  ".flip-arrow, .plan-dots, .viewer-text, .viewer-well, .docx-view, .viewer-pdf, .viewer-picture";

/** Covering a control costs this many times its area: more than covering the target itself. */
const controlWeight = 50;

function overlap(a: Rect, b: Rect): number {
  const w = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const h = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

/**
 * The note's place beside the target: the cheapest of eight candidates around it, or, when
 * each of those covers a control, of the window's four corners, kept inside the window.
 */
export function placeNote(
  target: Rect,
  note: Size,
  window: Size,
  obstacles: readonly Rect[],
  controls: readonly Rect[] = [],
): Rect {
  const grown = {
    left: target.left - padX,
    top: target.top - padY,
    width: target.width + 2 * padX,
    height: target.height + 2 * padY,
  };
  const right = grown.left + grown.width;
  const bottom = grown.top + grown.height;
  const cx = grown.left + grown.width / 2;
  const cy = grown.top + grown.height / 2;
  const { width: w, height: h } = note;
  const candidates: Array<[number, number]> = [
    [right + gap, cy - h / 2],
    [grown.left - gap - w, cy - h / 2],
    [cx - w / 2, bottom + gap],
    [cx - w / 2, grown.top - gap - h],
    [right + gap, bottom + 20],
    [grown.left - gap - w, bottom + 20],
    [right + gap, grown.top - 20 - h],
    [grown.left - gap - w, grown.top - 20 - h],
    [edge, topEdge],
    [window.width - edge - w, topEdge],
    [edge, window.height - edge - h],
    [window.width - edge - w, window.height - edge - h],
  ];
  const scored = candidates.map(([left, top], index) => {
    const place = {
      left: Math.max(edge, Math.min(left, window.width - edge - w)),
      top: Math.max(topEdge, Math.min(top, window.height - edge - h)),
      width: w,
      height: h,
    };
    const covered = (rects: readonly Rect[]) => rects.reduce((sum, o) => sum + overlap(place, o), 0);
    const onControls = covered(controls);
    const cost = 10 * overlap(place, grown) + covered(obstacles) + controlWeight * onControls + index;
    return { place, cost, onControls };
  });
  const cheapest = (list: typeof scored) => list.reduce((best, next) => (next.cost < best.cost ? next : best));
  const beside = cheapest(scored.slice(0, 8));
  return beside.onControls === 0 ? beside.place : cheapest(scored).place;
}

const one = (v: number) => v.toFixed(1);
/** The superellipse of exponent 4: the signed square root. */
const s = (v: number) => Math.sign(v) * Math.sqrt(Math.abs(v));

export interface Loop {
  cx: number;
  cy: number;
  /** Half-width and half-height, squeezed to stay inside the window. */
  a: number;
  b: number;
  path: string;
}

/** The hand-drawn loop around the target, overshooting its start a little. */
export function loopAround(target: Rect, window: Size): Loop {
  const cx = target.left + target.width / 2;
  const cy = target.top + target.height / 2;
  const a = Math.min(target.width / 2 + padX, cx - loopInset, window.width - loopInset - cx);
  const b = Math.min(target.height / 2 + padY, cy - loopInset, window.height - loopInset - cy);
  const points: string[] = [];
  const end = 2 * Math.PI + 0.25;
  for (let step = 0; ; step++) {
    const t = -0.3 + step * 0.05;
    if (t > end + 1e-9) break;
    const r = 0.985 + (0.04 * (t + 0.3)) / (2 * Math.PI + 0.55);
    const k = 1 + 0.01 * Math.sin(3 * t);
    points.push(`${one(cx + s(Math.cos(t)) * a * r * k)} ${one(cy + s(Math.sin(t)) * b * r * k)}`);
  }
  return { cx, cy, a, b, path: `M${points.join(" L")}` };
}

/** The curved arrow from the note to the loop, or null when it would be 24 px long or shorter. */
export function arrowFrom(note: Rect, loop: Loop): string | null {
  const { cx, cy, a, b } = loop;
  const px = Math.max(note.left, Math.min(cx, note.left + note.width));
  const py = Math.max(note.top, Math.min(cy, note.top + note.height));
  const dx = cx - px;
  const dy = cy - py;
  // A note over the target's centre has nowhere to point.
  if (dx === 0 && dy === 0) return null;
  const d = Math.hypot(dx, dy);
  const start = { x: px + (arrowOffset * dx) / d, y: py + (arrowOffset * dy) / d };
  const q = ((Math.abs(dx) / (a + arrowOffset)) ** 4 + (Math.abs(dy) / (b + arrowOffset)) ** 4) ** -0.25;
  const end = { x: cx - dx * q, y: cy - dy * q };
  if (Math.hypot(end.x - start.x, end.y - start.y) <= minArrow) return null;
  const control = {
    x: (start.x + end.x) / 2 + 0.2 * (end.y - start.y),
    y: (start.y + end.y) / 2 - 0.2 * (end.x - start.x),
  };
  const theta = Math.atan2(end.y - control.y, end.x - control.x);
  const back = (angle: number) => `${one(end.x - barb * Math.cos(angle))} ${one(end.y - barb * Math.sin(angle))}`;
  const tip = `${one(end.x)} ${one(end.y)}`;
  return (
    `M${one(start.x)} ${one(start.y)} Q${one(control.x)} ${one(control.y)} ${tip}` +
    ` M${back(theta - 0.5)} L${tip} L${back(theta + 0.5)}`
  );
}
