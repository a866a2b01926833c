// The undecorated window's own controls under a window manager (openbox), driven through
// the page's title bar and the real X pointer (xdotool); the opener through the bridge.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { By, startArdel } from "./session.mjs";

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
// The ids of the program's windows (only the mapped ones when `mapped`); none is no error.
function search(mapped) {
  try {
    return xdotool("search", ...(mapped ? ["--onlyvisible"] : []), "--name", "^Ardel$");
  } catch {
    return "";
  }
}

let driver;
let windowId;
before(async () => {
  driver = await startArdel();
  windowId = await until(() => search(true).split("\n")[0] || null);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

// Polls `probe` until it gives something other than null or false.
async function until(probe, what = "the window", limit = 10000) {
  const end = Date.now() + limit;
  for (;;) {
    let value = null;
    try {
      value = await probe();
    } catch {
      value = null;
    }
    if (value !== null && value !== false) return value;
    if (Date.now() > end) throw new Error(`${what} did not come about in ${limit} ms`);
    await pause(100);
  }
}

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

// Presses the main button at a screen point, moves by (dx, dy) in steps, releases.
async function pointerDrag(x, y, dx, dy) {
  xdotool("mousemove", String(x), String(y));
  await pause(150);
  xdotool("mousedown", "1");
  await pause(300);
  for (let step = 1; step <= 10; step++) {
    xdotool("mousemove", String(x + Math.round((dx * step) / 10)), String(y + Math.round((dy * step) / 10)));
    await pause(30);
  }
  await pause(200);
  xdotool("mouseup", "1");
  await pause(300);
}

// A call through the bridge as the page makes it; answers {error} or {result}.
function call(command, args = {}) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
    const seed = window.__ARDEL_AUTOMATION_BRIDGE__;
    fetch(seed.base + "/.bridge/" + seed.token + "/" + encodeURIComponent(command), { method: "POST", body: JSON.stringify(args) })
      .then(async (r) => {
        const body = JSON.parse(await r.text());
        done(r.headers.get("Content-Type").startsWith("application/vnd.ardel.error+json") ? { error: body } : { result: body });
      }, (e) => done({ failed: String(e) }));`,
    command,
    args,
  );
}

const selector = (label) => `.titlebar .wc button[aria-label="${label}"]`;
const button = (label) => driver.findElement(By.css(selector(label)));
// Clicks a control whose effect takes the page away (hidden, closed) after the script has
// returned: a driver's click that is still waiting then would never hear back.
const clickSoon = (label) =>
  driver.executeScript(`setTimeout(() => document.querySelector(arguments[0]).click(), 50);`, selector(label));

test("the page shows the version the shell reports, 0.2.1", async () => {
  const shown = () => driver.findElement(By.id("version")).then((version) => version.getText());
  assert.equal(await until(async () => (await shown()) || null, "the version"), "0.2.1");
});

test("the opener refuses a file: URL, naming it", async () => {
  for (const url of ["file:///etc/passwd", "FILE:///etc/passwd", "/etc/passwd"])
    assert.deepEqual(await call("shell.opener.open_url", { url }), { error: `Not allowed to open url ${url}` });
  assert.deepEqual(await call("shell.updater.check"), { error: "The updater is not available yet." });
});

test("the title bar's Maximize button maximizes the window and restores it", async () => {
  const start = geometry();
  assert.deepEqual([start.width, start.height], [1280, 800]);
  await button("Maximize").click();
  await until(sameGeometry({ x: 0, y: 0, width: 1600, height: 1000 }), "maximized");
  await button("Maximize").click();
  await until(sameGeometry({ width: 1280, height: 800 }), "restored");
});

test("a double click on the title bar toggles maximize", async () => {
  const title = await driver.findElement(By.css(".titlebar-title"));
  await driver.actions().doubleClick(title).perform();
  await until(sameGeometry({ width: 1600, height: 1000 }), "maximized by a double click");
  await driver.actions().doubleClick(title).perform();
  await until(sameGeometry({ width: 1280, height: 800 }), "restored by a double click");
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
  assert.equal(await driver.findElement(By.css("h1")).getText(), "Ardel");
});

test("the Close button closes the window and ends the program", async () => {
  await clickSoon("Close");
  await until(() => search(false) === "", "the window's end");
});
