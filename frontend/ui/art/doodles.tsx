// The board's doodles: simple chalk line drawings in a 48-unit box, one per library id.
import type { ReactElement } from "react";
import { doodleCatalogue, type DoodleEntry } from "../../api/doodles";

const drawings: Record<string, ReactElement> = {
  pencil: <path d="M10 38l4-12L32 8l8 8-18 18zM14 26l8 8M28 12l8 8M10 38l6-2" />,
  bulb: (
    <path d="M18 36h12M20 41h8M24 7a12 12 0 0 0-7 21.7c1 .8 1.5 2 1.5 3.3V34h11v-2c0-1.3.5-2.5 1.5-3.3A12 12 0 0 0 24 7zM24 2v2M8 12l2 1M40 12l-2 1" />
  ),
  star: <path d="M24 6l5.3 11.4 12.2 1.4-9 8.6 2.4 12.1L24 33.4l-10.9 6.1 2.4-12.1-9-8.6 12.2-1.4z" />,
  coffee: (
    <path d="M9 18h24v12a10 10 0 0 1-10 10h-4A10 10 0 0 1 9 30zM33 21h3a5 5 0 0 1 0 10h-3.5M16 6c-2 3 2 5 0 8M23 6c-2 3 2 5 0 8" />
  ),
  squiggle: <path d="M4 28c4-10 8-10 10 0s6 10 10 0 6-10 10 0 6 8 10-2" />,
  book: <path d="M24 12c-4-3-10-4-17-4v27c7 0 13 1 17 4 4-3 10-4 17-4V8c-7 0-13 1-17 4zM24 12v27" />,
  nodes: (
    <path d="M12 12m-4 0a4 4 0 1 0 8 0a4 4 0 1 0-8 0M36 10m-4 0a4 4 0 1 0 8 0a4 4 0 1 0-8 0M24 36m-4 0a4 4 0 1 0 8 0a4 4 0 1 0-8 0M40 34m-3 0a3 3 0 1 0 6 0a3 3 0 1 0-6 0M15 15l7 17M16 11.5l16-1M34 13.5l-8 19M28 36h9" />
  ),
  clock: <path d="M24 24m-17 0a17 17 0 1 0 34 0a17 17 0 1 0-34 0M24 13v11l8 5M24 8v2M40 24h-2M24 40v-2M8 24h2" />,
  server: <path d="M9 8h30v10H9zM9 19h30v10H9zM9 30h30v10H9zM14 13h.1M14 24h.1M14 35h.1M22 13h12M22 24h12M22 35h12" />,
  envelope: <path d="M6 12h36v24H6zM6 12l18 14 18-14M6 36l13-13M42 36L29 23" />,
  sync: <path d="M38 18A15 15 0 0 0 11 15M10 30a15 15 0 0 0 27 3M38 8v10H28M10 40V30h10" />,
  lock: <path d="M11 22h26v19H11zM16 22v-6a8 8 0 0 1 16 0v6M24 29v5" />,
  router: (
    <path d="M6 28h36v10H6zM12 33h.1M18 33h.1M14 28l-3-14M34 28l3-14M20 16a6 6 0 0 1 8 0M17 12a11 11 0 0 1 14 0" />
  ),
  layers: <path d="M24 8l18 9-18 9-18-9zM6 24l18 9 18-9M6 31l18 9 18-9" />,
  wifi: <path d="M6 18a26 26 0 0 1 36 0M12 25a17 17 0 0 1 24 0M18 32a8 8 0 0 1 12 0M24 38h.1" />,
  globe: (
    <path d="M24 24m-17 0a17 17 0 1 0 34 0a17 17 0 1 0-34 0M7 24h34M24 7c-6 5-6 29 0 34M24 7c6 5 6 29 0 34M10 15h28M10 33h28" />
  ),
  braces: (
    <path d="M17 8c-5 0-5 3-5 7s0 7-5 9c5 2 5 5 5 9s0 7 5 7M31 8c5 0 5 3 5 7s0 7 5 9c-5 2-5 5-5 9s0 7-5 7M21 30l6-12" />
  ),
  tree: (
    <path d="M24 10m-4 0a4 4 0 1 0 8 0a4 4 0 1 0-8 0M13 26m-4 0a4 4 0 1 0 8 0a4 4 0 1 0-8 0M35 26m-4 0a4 4 0 1 0 8 0a4 4 0 1 0-8 0M8 40m-3 0a3 3 0 1 0 6 0a3 3 0 1 0-6 0M19 40m-3 0a3 3 0 1 0 6 0a3 3 0 1 0-6 0M21 13l-6 9M27 13l6 9M11 30l-2 7M15 30l3 7" />
  ),
  list: <path d="M4 18h10v12H4zM19 18h10v12H19zM34 18h10v12H34zM10 24h11M25 24h11M18 22l3 2-3 2M33 22l3 2-3 2" />,
  array: <path d="M6 17h36v14H6zM15 17v14M24 17v14M33 17v14M10 12h.1M19 12h.1M28 12h.1M37 12h.1" />,
  chip: (
    <path d="M13 13h22v22H13zM19 19h10v10H19zM18 13V7M24 13V7M30 13V7M18 35v6M24 35v6M30 35v6M13 18H7M13 24H7M13 30H7M35 18h6M35 24h6M35 30h6" />
  ),
  integral: <path d="M30 8c-4-3-8 0-8 5v22c0 5-4 8-8 5M14 24h2M30 24h6" />,
  sine: <path d="M4 24h40M8 8v32M8 24c4-14 8-14 12 0s8 14 12 0 6-10 10-6" />,
  sigma: <path d="M36 10H12l13 14-13 14h24" />,
  pi: <path d="M8 14c2-3 5-3 8-3h24M18 11c0 10-2 20-6 27M30 11c-1 10 0 22 6 26" />,
  triangle: <path d="M8 38L24 10l16 28zM8 38h32M24 10v28M20 38v-4h4" />,
  axes: <path d="M10 6v32h32M10 38l6-8 7 3 8-13 9-8M6 10l4-4 4 4M38 34l4 4-4 4" />,
  bell: <path d="M4 38h40M6 38c6 0 8-4 11-13s4-13 7-13 4 4 7 13 5 13 11 13M24 12v26" />,
  atom: (
    <path d="M24 24m-2 0a2 2 0 1 0 4 0a2 2 0 1 0-4 0M24 24m-18 0a18 7 0 1 0 36 0a18 7 0 1 0-36 0M15 8.4a18 7 60 1 0 18 31.2a18 7 60 1 0-18-31.2M33 8.4a18 7-60 1 0-18 31.2a18 7-60 1 0 18-31.2" />
  ),
  flask: <path d="M19 6h10M20 6v13L9 38a2 2 0 0 0 2 3h26a2 2 0 0 0 2-3L28 19V6M14 30h20M20 35h.1M26 33h.1" />,
  dna: (
    <path d="M16 4c0 10 16 14 16 20s-16 10-16 20M32 4c0 10-16 14-16 20s16 10 16 20M18 10h12M20 16h8M20 32h8M18 38h12" />
  ),
  leaf: <path d="M10 38C8 20 20 8 40 8c0 20-12 32-30 30zM10 38l18-18M18 30h8M22 24v-6" />,
  brain: (
    <path d="M24 9v30M24 12c-2-4-10-4-11 1-5 0-7 6-4 9-3 3-2 9 3 10 1 5 8 6 12 3M24 12c2-4 10-4 11 1 5 0 7 6 4 9 3 3 2 9-3 10-1 5-8 6-12 3M16 20c2 0 4 1 4 3M32 20c-2 0-4 1-4 3M15 30c2-1 4 0 5 1M33 30c-2-1-4 0-5 1" />
  ),
  eye: (
    <path d="M4 24c5-9 12-14 20-14s15 5 20 14c-5 9-12 14-20 14S9 33 4 24zM24 24m-7 0a7 7 0 1 0 14 0a7 7 0 1 0-14 0M24 24m-2 0a2 2 0 1 0 4 0a2 2 0 1 0-4 0" />
  ),
  bubble: (
    <path d="M8 10h32a3 3 0 0 1 3 3v15a3 3 0 0 1-3 3H22l-9 8v-8H8a3 3 0 0 1-3-3V13a3 3 0 0 1 3-3zM14 19h20M14 24h13" />
  ),
  quill: <path d="M40 6C24 8 14 18 12 34l-4 8M40 6c-2 10-8 18-20 22M12 34c8-1 14-4 18-9M8 42h14" />,
  scales: (
    <path d="M24 6v34M16 40h16M8 12h32M24 8m-2 0a2 2 0 1 0 4 0a2 2 0 1 0-4 0M8 12L3 26h10zM40 12l-5 14h10zM3 26a5 5 0 0 0 10 0M35 26a5 5 0 0 0 10 0" />
  ),
  coins: (
    <path d="M18 14m-12 0a12 5 0 1 0 24 0a12 5 0 1 0-24 0M6 14v8c0 3 5 5 12 5M6 22v8c0 3 5 5 12 5M30 26m-12 0a12 5 0 1 0 24 0a12 5 0 1 0-24 0M18 26v8c0 3 5 5 12 5s12-2 12-5v-8" />
  ),
  chart: <path d="M6 6v36h36M13 34V24M21 34V16M29 34V20M37 34V10" />,
  palette: (
    <path d="M24 6C13 6 5 14 5 24s8 18 17 18c3 0 4-2 3-4-1-3 0-6 4-6h5c5 0 9-3 9-8C43 13 35 6 24 6zM15 22h.1M20 14h.1M29 13h.1M35 20h.1" />
  ),
  note: (
    <path d="M18 36V10l20-4v26M18 36m-5 0a5 4 0 1 0 10 0a5 4 0 1 0-10 0M38 32m-5 0a5 4 0 1 0 10 0a5 4 0 1 0-10 0M18 17l20-4" />
  ),
};

export interface Doodle extends DoodleEntry {
  drawing: ReactElement;
}

/** The 41 doodles with their tags and drawings, in library order. */
export const doodleLibrary: readonly Doodle[] = doodleCatalogue.map((entry) => ({
  ...entry,
  drawing: drawings[entry.id],
}));

/** The drawing of a doodle id; null for an unknown id. */
export function doodleDrawing(id: string): ReactElement | null {
  return drawings[id] ?? null;
}
