// The X desktop of an end-to-end run, as the tests of the frame use it: waiting on a
// condition, the windows of a title, their geometry, and the real pointer (xdotool).
import { execFileSync } from "node:child_process";

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

/** Polls `probe` until it gives something other than null or false. */
export async function until(probe, what, limit = 15000) {
  const end = Date.now() + limit;
  for (;;) {
    let value = null;
    try {
      value = await probe();
    } catch {
      value = null;
    }
    if (value !== null && value !== false && value !== undefined) return value;
    if (Date.now() > end) throw new Error(`${what} did not come about in ${limit} ms`);
    await pause(100);
  }
}

/** The ids of the mapped windows of a title; none is no error. */
export function windowsNamed(title) {
  try {
    return xdotool("search", "--onlyvisible", "--name", title).split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

/** A window's frame on the screen, as the X server has it. */
export function geometry(windowId) {
  const out = xdotool("getwindowgeometry", "--shell", windowId);
  const value = (key) => Number(out.match(new RegExp(`^${key}=(\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

/** Moves the pointer from one screen point to another in steps. */
export async function glide(from, to, steps = 12) {
  for (let step = 1; step <= steps; step++) {
    xdotool(
      "mousemove",
      String(Math.round(from.x + ((to.x - from.x) * step) / steps)),
      String(Math.round(from.y + ((to.y - from.y) * step) / steps)),
    );
    await pause(30);
  }
}
