// Draws the application icon at each size the bundle needs: a board-green rounded square
// with a chalk "A". Writes PNG files and the raw 16 x 16 RGBA picture the program embeds.
// Run with: node icons/make-icons.mjs
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const board = [0x22, 0x38, 0x2f];
const chalk = [0xf3, 0xef, 0xe2];

function distanceToSegment(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Coverage of one pixel by the picture, sampled 4 x 4 for smooth edges.
function shade(x, y, size) {
  let inside = 0, stroke = 0;
  for (let sy = 0; sy < 4; sy++) {
    for (let sx = 0; sx < 4; sx++) {
      const u = (x + (sx + 0.5) / 4) / size, v = (y + (sy + 0.5) / 4) / size;
      const r = 0.2, cx = Math.min(Math.max(u, r), 1 - r), cy = Math.min(Math.max(v, r), 1 - r);
      if (Math.hypot(u - cx, v - cy) > r) continue;
      inside++;
      const width = 0.085;
      const onA =
        distanceToSegment(u, v, 0.5, 0.2, 0.25, 0.8) < width ||
        distanceToSegment(u, v, 0.5, 0.2, 0.75, 0.8) < width ||
        distanceToSegment(u, v, 0.35, 0.58, 0.65, 0.58) < width * 0.8;
      if (onA) stroke++;
    }
  }
  const alpha = inside / 16, mix = inside ? stroke / inside : 0;
  return [...board.map((c, i) => Math.round(c + (chalk[i] - c) * mix)), Math.round(alpha * 255)];
}

function rgba(size) {
  const pixels = Buffer.alloc(size * size * 4);
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) pixels.set(shade(x, y, size), (y * size + x) * 4);
  return pixels;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(size) {
  const pixels = rgba(size);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) pixels.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

for (const [name, size] of [["16x16.png", 16], ["32x32.png", 32], ["128x128.png", 128], ["128x128@2x.png", 256]])
  writeFileSync(join(here, name), png(size));
writeFileSync(join(here, "16x16.rgba"), rgba(16));
