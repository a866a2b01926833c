// The app frame in the real program: the title bar and the board on first start, a course
// folder dragged in from another program offered for import and imported through the real
// commands, then shown in the rail. Screenshots are kept under the artifacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, startArdel } from "./session.mjs";
import { geometry, glide, pause, until, windowsNamed, xdotool } from "./desktop.mjs";

let driver;
let windowId;
let courseName;
before(async () => {
  driver = await startArdel();
  windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const screenshot = (name) => {
  const file = join(process.env.ARDEL_ARTIFACTS, name);
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), String(width), String(height)]);
  return file;
};
const texts = (css) => driver.executeScript(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const fontsReady = () =>
  driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    document.fonts.ready.then(() => done([...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family)));`);

test("offline with no courses, first start shows the title bar over the board, in the system's fonts from the page's own assets", async () => {
  await until(async () => (await texts(".titlebar-title"))[0] === "Ardel", "the title bar");
  await until(async () => (await texts(".app.bare h1")).length > 0, "the first-start screen");
  assert.deepEqual(await texts(".wc button"), ["", "", ""]);
  const labels = await driver.executeScript(`return [...document.querySelectorAll(".wc button")].map((b) => b.getAttribute("aria-label"))`);
  assert.deepEqual(labels, ["Minimize", "Maximize", "Close"]);
  const families = await fontsReady();
  assert.ok(families.includes("Atkinson Hyperlegible"), families.join());
  assert.ok(families.includes("Gochi Hand"), families.join());
  const outside = await driver.executeScript(
    `return performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith(location.origin))`,
  );
  assert.deepEqual(outside, [], "the page reached outside its own origin");
  screenshot("frame-first-start.png");
});

test("a course folder dragged onto the window is offered for import, imported, and shown in the rail", async () => {
  const folder = join(process.env.HOME, "Documents", "CS 161 Operating Systems");
  mkdirSync(join(folder, "Lab 1"), { recursive: true });
  writeFileSync(join(folder, "syllabus.txt"), "CS 161: processes, threads, scheduling.\n");
  writeFileSync(join(folder, "Lab 1", "lab1.txt"), "Write a shell.\n");

  const source = spawn(process.env.DRAG_SOURCE, ["1460", "20", folder], { stdio: "ignore" });
  try {
    const sourceId = await until(() => windowsNamed("^ardel-drag-source$")[0] ?? null, "the drag source");
    await pause(300);
    const box = geometry(sourceId);
    const from = { x: box.x + 40, y: box.y + 40 };
    const target = geometry(windowId);
    const into = { x: target.x + 640, y: target.y + 400 };
    xdotool("mousemove", String(from.x), String(from.y));
    await pause(150);
    xdotool("mousedown", "1");
    await pause(300);
    await glide(from, into);
    const hint = await until(async () => (await texts(".drop-overlay .drop-card"))[0], "the drop overlay");
    assert.equal(hint, "Drop a course folder, or an assignment’s files");
    screenshot("frame-drop.png");
    // A last small move, so the drop lands where the drag was last seen.
    await glide(into, { x: into.x + 4, y: into.y + 4 }, 2);
    await pause(200);
    xdotool("mouseup", "1");
  } finally {
    source.kill();
  }

  const rail = await until(async () => {
    const labels = await driver.executeScript(`return [...document.querySelectorAll("nav.rail button")].map((b) => b.getAttribute("aria-label"))`);
    return labels.length > 5 ? labels : null;
  }, "the course in the rail");
  const [name] = rail.splice(1, 1);
  courseName = name;
  assert.match(name, /^CS 161/);
  assert.deepEqual(rail, ["All assignments", "Add a course", "Flashcards", "Library", "Settings"]);
  const course = await driver.findElement(By.css("nav.rail .rail-item.course"));
  assert.equal(await course.getText(), "C161");
  assert.match(await course.getAttribute("class"), /\bactive\b/);
  assert.equal((await texts(".drop-overlay")).length, 0);
  const toast = await until(async () => (await texts(".toast"))[0], "the toast");
  assert.equal(toast, `Added ${name} · 2 files`);
  await pause(400);
  screenshot("frame.png");
});

test("every control of the frame is reached with Tab and shows a visible focus", async () => {
  await driver.executeScript(`document.activeElement?.blur()`);
  const reached = [];
  for (let i = 0; i < 9; i++) {
    await driver.actions().sendKeys("\uE004").perform();
    reached.push(
      await driver.executeScript(`const e = document.activeElement;
        const style = getComputedStyle(e);
        return [e.getAttribute("aria-label"), style.outlineStyle, style.outlineColor];`),
    );
  }
  assert.deepEqual(
    reached.map(([label]) => label),
    ["Minimize", "Maximize", "Close", "All assignments", courseName, "Add a course", "Flashcards", "Library", "Settings"],
  );
  for (const [label, style, color] of reached) {
    assert.equal(style, "solid", `${label} shows no focus ring`);
    assert.equal(color, "rgb(229, 210, 138)", `${label}'s focus ring is not the chalk colour`);
  }
  screenshot("frame-focus.png");
});
