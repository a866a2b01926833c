// Which doodles would meet the screen's content: a doodle is hidden when anything drawn (text,
// a filled or bordered box, a control, a picture) overlaps its box. Checked again when the
// layout changes, content arrives or a screen scrolls; never on a timer.
import { useLayoutEffect, useState } from "react";
import type { PlacedDoodle } from "./background_geometry";

/** A doodle's drawing spans 48 units around its centre; turned, its box grows by up to 30 %. */
const HALF_SPAN = 24 * 1.3;
const REPLACED = new Set(["img", "svg", "canvas", "video", "input", "textarea", "select", "button", "iframe", "embed"]);

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const meets = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const transparent = (colour: string) => colour === "transparent" || /rgba\([^)]*,\s*0\)$/.test(colour);

/** Whether an element paints within its box: its own text, fill, border, shadow or picture. */
function draws(element: Element): boolean {
  if (REPLACED.has(element.tagName.toLowerCase())) return true;
  for (const node of element.childNodes) if (node.nodeType === Node.TEXT_NODE && node.textContent?.trim()) return true;
  const style = getComputedStyle(element);
  if (!transparent(style.backgroundColor) || style.backgroundImage !== "none" || style.boxShadow !== "none")
    return true;
  return ["top", "right", "bottom", "left"].some(
    (side) =>
      parseFloat(style.getPropertyValue(`border-${side}-width`)) > 0 &&
      style.getPropertyValue(`border-${side}-style`) !== "none" &&
      !transparent(style.getPropertyValue(`border-${side}-color`)),
  );
}

/** The doodle boxes (by index) that content under `root` overlaps; only the parts of the tree
 * whose boxes reach a doodle are looked at. */
function boxesMet(root: Element, boxes: readonly Box[], met: Set<number>) {
  for (const child of root.children) {
    const rect = child.getBoundingClientRect();
    if (rect.width === 0 && rect.height === 0) continue;
    const near = boxes.map((box, i) => (!met.has(i) && meets(rect, box) ? i : -1)).filter((i) => i >= 0);
    if (near.length === 0) continue;
    if (getComputedStyle(child).visibility !== "hidden" && draws(child)) for (const i of near) met.add(i);
    if (met.size === boxes.length) return;
    if (!REPLACED.has(child.tagName.toLowerCase())) boxesMet(child, boxes, met);
  }
}

/** The ids of the doodles that would meet content, as a space-separated text. */
export function useDoodlesInTheWay(board: React.RefObject<SVGSVGElement>, doodles: readonly PlacedDoodle[]) {
  const [hidden, setHidden] = useState("");
  useLayoutEffect(() => {
    const svg = board.current;
    const app = svg?.parentElement;
    if (!svg || !app || typeof ResizeObserver === "undefined" || typeof MutationObserver === "undefined") return;
    let frame = 0;
    const check = () => {
      frame = 0;
      const origin = svg.getBoundingClientRect();
      const boxes = doodles.map((d) => {
        const half = HALF_SPAN * d.scale;
        const x = origin.left + d.x;
        const y = origin.top + d.y;
        return { left: x - half, top: y - half, right: x + half, bottom: y + half };
      });
      const met = new Set<number>();
      for (const screen of app.children)
        if (screen !== svg && !screen.classList.contains("rail")) boxesMet(screen, boxes, met);
      const inTheWay = doodles
        .filter((_, i) => met.has(i))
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
      resized.observe(app);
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
