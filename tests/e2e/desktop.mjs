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

/** Drags `paths` from the drag source onto the middle of a window with the real pointer and
 * drops them there. `whileOver` runs while the drag is over the window, before the drop. */
export async function dragOnto(windowId, paths, whileOver = async () => {}) {
  const source = dragSource(1460, 20, paths);
  try {
    const sourceId = await until(() => windowsNamed("^ardel-drag-source$")[0] ?? null, "the drag source");
    const box = geometry(sourceId);
    const from = { x: box.x + 40, y: box.y + 40 };
    const target = geometry(windowId);
    const into = { x: target.x + 640, y: target.y + 400 };
    xdotool("mousemove", String(from.x), String(from.y));
    xdotool("mousedown", "1");
    await glide(from, into);
    await until(() => source.saw("begin"), "the drag");
    await whileOver();
    // Release only where the window has taken the drop; a nudge gives the source a fresh
    // motion to report while it waits.
    let nudge = 0;
    await until(async () => {
      if (source.last() === "accepted") return true;
      nudge = 1 - nudge;
      xdotool("mousemove", String(into.x + nudge), String(into.y));
      return false;
    }, "the window taking the drop");
    xdotool("mouseup", "1");
    await until(() => source.saw("end"), "the end of the drag");
  } finally {
    source.kill();
  }
}
