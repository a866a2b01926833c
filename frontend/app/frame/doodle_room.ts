// Which doodles would meet the screen's content: each doodle's box is probed at a grid of
// points, and a doodle is hidden when anything drawn (text, a filled or bordered box, a
// control, a picture) lies at one of them. Checked again when the layout changes, content
// arrives or a screen scrolls; never on a timer.
import { useLayoutEffect, useState } from "react";
import type { PlacedDoodle } from "./background_geometry";

/** A doodle's drawing spans 48 units around its centre; turned, its box grows by up to a quarter. */
const HALF_SPAN = 24 * 1.25;
const PROBES = 5;
const REPLACED = new Set(["IMG", "SVG", "CANVAS", "VIDEO", "INPUT", "TEXTAREA", "SELECT", "BUTTON", "IFRAME", "EMBED"]);

const transparent = (colour: string) => colour === "transparent" || /rgba\([^)]*,\s*0\)$/.test(colour);

/** Whether an element paints at a point of its box: its own text, fill, border, shadow or picture. */
function draws(element: Element): boolean {
  if (REPLACED.has(element.tagName.toUpperCase())) return true;
  for (const node of element.childNodes) if (node.nodeType === Node.TEXT_NODE && node.textContent?.trim()) return true;
  const style = getComputedStyle(element);
  if (!transparent(style.backgroundColor) || style.backgroundImage !== "none") return true;
  if (style.boxShadow !== "none") return true;
  return ["Top", "Right", "Bottom", "Left"].some(
    (side) =>
      parseFloat(style.getPropertyValue(`border-${side.toLowerCase()}-width`)) > 0 &&
      !transparent(style.getPropertyValue(`border-${side.toLowerCase()}-color`)) &&
      style.getPropertyValue(`border-${side.toLowerCase()}-style`) !== "none",
  );
}

/** Whether content lies anywhere in the box around (x, y) in the window's coordinates. */
function meetsContent(board: Element, x: number, y: number, half: number): boolean {
  for (let i = 0; i < PROBES; i++) {
    for (let j = 0; j < PROBES; j++) {
      const px = x - half + (2 * half * i) / (PROBES - 1);
      const py = y - half + (2 * half * j) / (PROBES - 1);
      const top = document.elementsFromPoint(px, py).find((element) => !board.contains(element));
      if (top && !top.contains(board) && draws(top)) return true;
    }
  }
  return false;
}

/** The ids of the doodles that would meet content, as a space-separated text. */
export function useDoodlesInTheWay(board: React.RefObject<SVGSVGElement>, doodles: readonly PlacedDoodle[]) {
  const [hidden, setHidden] = useState("");
  useLayoutEffect(() => {
    const svg = board.current;
    const app = svg?.parentElement;
    if (!svg || !app || typeof document.elementsFromPoint !== "function" || typeof ResizeObserver === "undefined")
      return;
    let frame = 0;
    const check = () => {
      frame = 0;
      const origin = svg.getBoundingClientRect();
      const inTheWay = doodles
        .filter((d) => meetsContent(svg, origin.left + d.x, origin.top + d.y, HALF_SPAN * d.scale))
        .map((d) => d.id)
        .join(" ");
      setHidden((old) => (old === inTheWay ? old : inTheWay));
    };
    const soon = () => {
      if (frame === 0) frame = requestAnimationFrame(check);
    };
    const resized = new ResizeObserver(soon);
    const watchScreens = () => {
      resized.disconnect();
      for (const child of app.children) resized.observe(child);
    };
    watchScreens();
    const changed = new MutationObserver((records) => {
      if (records.some((record) => record.target === app)) watchScreens();
      soon();
    });
    changed.observe(app, { childList: true, subtree: true });
    app.addEventListener("scroll", soon, { capture: true, passive: true });
    check();
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      resized.disconnect();
      changed.disconnect();
      app.removeEventListener("scroll", soon, { capture: true });
    };
  }, [board, doodles]);
  return hidden;
}
