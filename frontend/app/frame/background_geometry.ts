// Where the board background's smudges and doodles lie; the same seed gives the same board.
import { seededRandom } from "./seeded";

export const DEFAULT_SIZE = { width: 1200, height: 760 };

/** The six doodle anchors as fractions of the board, in slot order. */
export const anchors: ReadonlyArray<readonly [number, number]> = [
  [0.07, 0.2],
  [0.21, 0.86],
  [0.12, 0.68],
  [0.92, 0.16],
  [0.8, 0.86],
  [0.9, 0.32],
];

export interface Smudge {
  x: number;
  y: number;
  rot: number;
  rx: number;
  ry: number;
  alpha: number;
}

export interface PlacedDoodle {
  id: string;
  x: number;
  y: number;
  rotation: number;
  scale: number;
  opacity: number;
}

export interface BoardGeometry {
  smudges: Smudge[];
  doodles: PlacedDoodle[];
}

export function boardGeometry(
  seed: string,
  ids: readonly string[],
  smudges: boolean,
  width: number,
  height: number,
): BoardGeometry {
  const r = seededRandom(seed);
  const placedSmudges: Smudge[] = [];
  if (smudges) {
    for (let i = 0; i < 6; i++) {
      const x = r() * width;
      const y = r() * height;
      const rot = -25 + r() * 50;
      const rx = 140 + r() * 260;
      const ry = 40 + r() * 90;
      const alpha = 0.018 + r() * 0.022;
      placedSmudges.push({ x, y, rot, rx, ry, alpha });
    }
  }
  const order = ids.map((id) => ({ id, key: seededRandom(seed + id)() }));
  order.sort((a, b) => a.key - b.key);
  const doodles = order.slice(0, anchors.length).map(({ id }, slot) => {
    const [ax, ay] = anchors[slot];
    const g = seededRandom(seed + id);
    const x = ax * width + g() * 40 - 20;
    const y = ay * height + g() * 40 - 20;
    const rotation = -18 + g() * 36;
    const scale = (1.8 + g() * 1.2) * Math.min(1, width / 1200);
    const opacity = 0.07 + g() * 0.04;
    return { id, x, y, rotation, scale, opacity };
  });
  return { smudges: placedSmudges, doodles };
}
