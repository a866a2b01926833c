// The undecorated window's own controls under a window manager (openbox), driven through
// the page's title bar and the real X pointer (xdotool); the opener through the bridge.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, bridgeCall, startArdel } from "./session.mjs";
import { pause, until, xdotool } from "./desktop.mjs";

// The ids of the windows of a title (only the mapped ones when `mapped`); none is no error.
function search(mapped, title = "^Ardel$") {
  try {
    return xdotool("search", ...(mapped ? ["--onlyvisible"] : []), "--name", title);
  } catch {
    return "";
  }
}

let driver;
let windowId;
before(async () => {
  driver = await startArdel();
  windowId = await until(() => search(true).split("\n")[0] || null, "the window");
});
after(async () => {
  await driver?.quit().catch(() => {});
});


// The window's frame on the screen, as the X server has it.
function geometry() {
  const out = xdotool("getwindowgeometry", "--shell", windowId);
  const value = (key) => Number(out.match(new RegExp(`^${key}=(\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}
const sameGeometry = (want) => () => {
  const got = geometry();
  return Object.entries(want).every(([key, value]) => got[key] === value) ? got : null;
};
const visible = () => search(true) !== "";
// Waits until the window has the size and the page has laid itself out at it too: a click
// sent while the page still has the old layout can land on nothing.
async function untilSized(want, what) {
  await until(sameGeometry(want), what);
  const pageSize = async () => {
    const [width, height] = await driver.executeScript(
      "return new Promise((done) => requestAnimationFrame(() => done([innerWidth, innerHeight])))",
    );
    return width === want.width && height === want.height;
  };
  await until(pageSize, `${what}, as the page sees it`);
}

// Presses the main button at a screen point, moves by (dx, dy) in steps, releases there
// (or, with `back`, back where it started).
async function pointerDrag(x, y, dx, dy, { back = false } = {}) {
  xdotool("mousemove", String(x), String(y));
  await pause(150);
  xdotool("mousedown", "1");
  await pause(300);
  for (let step = 1; step <= 10; step++) {
    xdotool("mousemove", String(x + Math.round((dx * step) / 10)), String(y + Math.round((dy * step) / 10)));
    await pause(30);
  }
  await pause(200);
  if (back) {
    for (let step = 9; step >= 0; step--) {
      xdotool("mousemove", String(x + Math.round((dx * step) / 10)), String(y + Math.round((dy * step) / 10)));
      await pause(30);
    }
    await pause(200);
  }
  xdotool("mouseup", "1");
  await pause(300);
}

const call = (command, args = {}) => bridgeCall(driver, command, args);

const selector = (label) => `.titlebar .wc button[aria-label="${label}"]`;
const button = (label) => driver.findElement(By.css(selector(label)));
// Clicks a control whose effect takes the page away (hidden, closed) after the script has
// returned: a driver's click that is still waiting then would never hear back.
const clickSoon = (label) =>
  driver.executeScript(`setTimeout(() => document.querySelector(arguments[0]).click(), 50);`, selector(label));

test("the page shows its title bar", async () => {
  const shown = () => driver.findElement(By.css(".titlebar-title")).then((title) => title.getText());
  // The program's start: on a busy machine it takes a while.
  assert.equal(await until(async () => (await shown()) || null, "the title bar", 30000), "Ardel");
});

test("the opener refuses a file: URL, naming it", async () => {
  for (const url of ["file:///etc/passwd", "FILE:///etc/passwd", "/etc/passwd"])
    assert.deepEqual(await call("shell.opener.open_url", { url }), { error: `Not allowed to open url ${url}` });
  // run.sh points the updater at a closed loopback port: it answers, and reaches no other host.
  const check = await call("shell.updater.check");
  assert.equal(check.error, "Couldn't reach the update service. Check your connection and try again.");
});

test("the title bar's Maximize button maximizes the window and restores it", async () => {
  const start = geometry();
  assert.deepEqual([start.width, start.height], [1280, 800]);
  await button("Maximize").click();
  await untilSized({ x: 0, y: 0, width: 1600, height: 1000 }, "maximized");
  await button("Maximize").click();
  await untilSized({ width: 1280, height: 800 }, "restored");
});

test("a double click on the title bar toggles maximize", async () => {
  const title = await driver.findElement(By.css(".titlebar-title"));
  await driver.actions().doubleClick(title).perform();
  await untilSized({ width: 1600, height: 1000 }, "maximized by a double click");
  await driver.actions().doubleClick(title).perform();
  await untilSized({ width: 1280, height: 800 }, "restored by a double click");
});

test("dragging the title bar with the mouse moves the window", async () => {
  const start = geometry();
  await pointerDrag(start.x + 400, start.y + 16, 120, 90);
  const moved = await until(sameGeometry({ x: start.x + 120, y: start.y + 90 }), "moved");
  assert.deepEqual([moved.width, moved.height], [1280, 800]);
});

test("dragging the right and bottom edges resizes the window, never below 1024 x 680", async () => {
  const start = geometry();
  await pointerDrag(start.x + start.width - 2, start.y + 400, -100, 0);
  await until(sameGeometry({ x: start.x, width: start.width - 100, height: start.height }), "narrower");
  const narrow = geometry();
  await pointerDrag(narrow.x + narrow.width - 2, narrow.y + narrow.height - 2, -600, -400);
  await until(sameGeometry({ x: start.x, y: start.y, width: 1024, height: 680 }), "at its minimum size");
});

test("the Minimize button minimizes the window; the window manager brings it back", async () => {
  await clickSoon("Minimize");
  await until(() => !visible(), "minimized");
  xdotool("windowactivate", windowId);
  await until(visible, "shown again");
  assert.equal(await driver.findElement(By.css(".titlebar-title")).getText(), "Ardel");
});

// Opens the dialog from the page, waits for it on the screen, types `keys` into it.
async function dialog(options, keys) {
  const answer = call("shell.dialog.open", options);
  await until(() => search(true, `^${options.title}$`) !== "", "the dialog");
  await pause(500);
  for (const key of keys) {
    if (key.type) xdotool("type", "--delay", "20", key.type);
    else xdotool("key", key);
    await pause(300);
  }
  return answer;
}

test("the open dialog answers null when cancelled and the chosen paths otherwise", async () => {
  const course = join(process.env.HOME, "Documents", "Chem 201");
  mkdirSync(course, { recursive: true });
  writeFileSync(join(course, "syllabus.pdf"), "%PDF-1.4\n");
  const cancelled = await dialog({ title: "Choose a course folder", directory: true }, ["Escape"]);
  assert.deepEqual(cancelled, { result: null });
  // The file's name alone, in the folder the dialog opens at: typed as a whole path, the
  // entry's completion stops at each folder with look-alike neighbours (the other runs'
  // folders in /tmp) and pops up a list that takes the keys typed after it.
  const picked = await dialog(
    { title: "Choose the syllabus", filters: [{ name: "Syllabus", extensions: ["pdf", "docx"] }], defaultPath: course },
    ["ctrl+l", { type: "syllabus.pdf" }, "Return"],
  );
  assert.deepEqual(picked, { result: join(course, "syllabus.pdf") });
  const several = await dialog({ title: "Choose assignment files", multiple: true, defaultPath: course }, [
    "ctrl+l",
    { type: "syllabus.pdf" },
    "Return",
  ]);
  assert.deepEqual(several, { result: [join(course, "syllabus.pdf")] });
});

// Records the program's drag-and-drop events in the page, as the page's hub would get them.
async function recordDrags() {
  await driver.executeScript(`
    window.__drags = [];
    window.__ardelEvents = { emit: (event, payload) => window.__drags.push([event, payload]) };`);
  for (const event of ["shell:drag-enter", "shell:drag-over", "shell:drag-leave", "shell:drag-drop"])
    assert.ok("result" in (await call("shell.event.listen", { event })));
}
const drags = async () => (await driver.executeScript("return window.__drags")).map(([event]) => event);

test("files dragged onto the window reach the page as drag-and-drop events", async () => {
  const files = [join(process.env.HOME, "Documents", "lab 1.png"), join(process.env.HOME, "Documents", "notes.txt")];
  for (const file of files) writeFileSync(file, "x");
  const source = spawn(process.env.DRAG_SOURCE, ["1460", "20", ...files], { stdio: "ignore" });
  try {
    const sourceId = await until(() => search(true, "^ardel-drag-source$").split("\n")[0] || null, "the drag source", 30000);
    await pause(300);
    const from = (() => {
      const out = xdotool("getwindowgeometry", "--shell", sourceId);
      const value = (key) => Number(out.match(new RegExp(`^${key}=(\\d+)`, "m"))[1]);
      return { x: value("X") + 40, y: value("Y") + 40 };
    })();
    const target = geometry();
    const into = { x: target.x + 300, y: target.y + 200 };
    await recordDrags();

    // Out again without dropping: enter, then leave.
    await pointerDrag(from.x, from.y, into.x - from.x, into.y - from.y, { back: true });
    await until(async () => (await drags()).includes("shell:drag-leave"), "the leave");
    const [enter] = await driver.executeScript("return window.__drags");
    assert.equal(enter[0], "shell:drag-enter");
    assert.deepEqual(enter[1].paths, files);
    assert.deepEqual(Object.keys(enter[1].position), ["x", "y"]);
    assert.ok(!(await drags()).includes("shell:drag-drop"));

    // The drop lands where the page last heard the pointer: release only once a drag-over
    // at the target has arrived (a nudge gives the source a fresh motion to report).
    await recordDrags();
    xdotool("mousemove", String(from.x), String(from.y));
    await pause(150);
    xdotool("mousedown", "1");
    await pause(300);
    for (let step = 1; step <= 10; step++) {
      xdotool("mousemove", String(from.x + Math.round(((into.x - from.x) * step) / 10)), String(from.y + Math.round(((into.y - from.y) * step) / 10)));
      await pause(30);
    }
    let nudge = 0;
    await until(async () => {
      const overs = (await driver.executeScript("return window.__drags")).filter(([event]) => event === "shell:drag-over");
      const last = overs.at(-1)?.[1].position;
      if (last && Math.abs(last.x - 300) <= 2 && Math.abs(last.y - 200) <= 2) return true;
      nudge = 1 - nudge;
      xdotool("mousemove", String(into.x + nudge), String(into.y));
      await pause(50);
      xdotool("mousemove", String(into.x), String(into.y));
      return false;
    }, "a drag-over at the target");
    xdotool("mouseup", "1");
    await until(async () => (await drags()).includes("shell:drag-drop"), "the drop");
    const events = await driver.executeScript("return window.__drags");
    const names = events.map(([event]) => event);
    assert.equal(names[0], "shell:drag-enter");
    assert.ok(names.includes("shell:drag-over"), names.join());
    assert.ok(!names.includes("shell:drag-leave"), "a drop is no leave");
    const [, drop] = events.find(([event]) => event === "shell:drag-drop");
    assert.deepEqual(drop.paths, files);
    assert.ok(Math.abs(drop.position.x - 300) <= 20 && Math.abs(drop.position.y - 200) <= 20, JSON.stringify(drop));
  } finally {
    source.kill();
  }
});

test("the Close button closes the window and ends the program", async () => {
  await driver.executeScript(`localStorage.setItem("ardel.prefs", '{"doodles":"course"}');`);
  await clickSoon("Close");
  await until(() => search(false) === "", "the window's end");
});

test("local storage survives a restart of the program", async () => {
  await driver.quit().catch(() => {});
  driver = await startArdel();
  const stored = await until(() => driver.executeScript(`return localStorage.getItem("ardel.prefs")`), "the stored value");
  assert.equal(stored, '{"doodles":"course"}');
});
