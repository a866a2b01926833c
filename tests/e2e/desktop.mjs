// The X desktop of an end-to-end run, as the tests of the frame use it: waiting on a
// condition, the windows of a title, their geometry, and the real pointer (xdotool).
import { execFileSync, spawn } from "node:child_process";

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

/** Polls `probe` until it gives a truthy value (an empty count of windows, 0, is not one). */
export async function until(probe, what, limit = 60000) {
  const end = Date.now() + limit;
  for (;;) {
    let value = null;
    try {
      value = await probe();
    } catch {
      value = null;
    }
    if (value) return value;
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

/** The drag source offering `paths` from a small window at (x, y); `saw(step)` tells whether
 * it has reported that step of its drag ("begin", "accepted", "data", "end"). */
export function dragSource(x, y, paths) {
  const process_ = spawn(process.env.DRAG_SOURCE, [String(x), String(y), ...paths], { stdio: ["ignore", "pipe", "ignore"] });
  const steps = [];
  let pending = "";
  process_.stdout.setEncoding("utf8").on("data", (chunk) => {
    pending += chunk;
    const lines = pending.split("\n");
    pending = lines.pop();
    steps.push(...lines);
  });
  return { saw: (step) => steps.includes(step), last: () => steps.at(-1), kill: () => process_.kill() };
}
