// The program's window: title, size, the version the page asks for, the policy header.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { By, until, startArdel } from "./session.mjs";

let driver;
before(async () => {
  driver = await startArdel();
});
after(async () => {
  await driver?.quit();
});

// What the document's Content-Security-Policy must be: the configured directives, then
// script-src with 'self' and the hash of every script module of the build, in key order.
function expectedPolicy() {
  const config = JSON.parse(readFileSync(join(process.env.ARDEL_SOURCE_DIR, "config", "app.json"), "utf8"));
  const scripts = [];
  const walk = (dir, prefix) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const key = `${prefix}/${entry.name}`;
      if (entry.isDirectory()) walk(join(dir, entry.name), key);
      else if (entry.name.endsWith(".js")) scripts.push([key, join(dir, entry.name)]);
    }
  };
  walk(process.env.ARDEL_DIST, "");
  scripts.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  const hashes = scripts.map(([, file]) => `'sha256-${createHash("sha256").update(readFileSync(file)).digest("base64")}'`);
  const directives = config.security.csp.map((d) => d.join(" "));
  return [...directives, ["script-src", "'self'", ...hashes].join(" ")].join("; ");
}

test("the window shows the page with its title at 1280 x 800", async () => {
  assert.equal(await driver.getTitle(), "Ardel");
  assert.match(await driver.getCurrentUrl(), /^ardel:\/\/localhost\//);
  const rect = await driver.manage().window().getRect();
  assert.deepEqual([rect.width, rect.height], [1280, 800]);
});

test("the page shows its own title bar with the window controls", async () => {
  const title = await driver.wait(until.elementLocated(By.css(".titlebar-title")), 10000);
  assert.equal(await title.getText(), "Ardel");
  const controls = await driver.findElements(By.css(".titlebar .wc button"));
  assert.deepEqual(await Promise.all(controls.map((c) => c.getAttribute("aria-label"))), ["Minimize", "Maximize", "Close"]);
});

test("the document arrives with the policy header and the policy holds", async () => {
  const header = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    fetch(location.href).then((r) => done(r.headers.get("Content-Security-Policy")), (e) => done(String(e)));`);
  assert.equal(header, expectedPolicy());

  const inlineRan = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true;";
    document.head.appendChild(script);
    setTimeout(() => done(window.__inlineRan === true), 200);`);
  assert.equal(inlineRan, false, "an inline script ran although script-src has no 'unsafe-inline'");
});

test("the bridge refuses a call without the main frame's token", async () => {
  const refusal = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    fetch("/.bridge/not-the-token/shell.app.version", { method: "POST", body: "{}" })
      .then(async (r) => done([r.status, await r.text()]), (e) => done(String(e)));`);
  assert.deepEqual(refusal, [403, "This call is not allowed from here."]);
  const seedLeft = await driver.executeScript("return '__ARDEL_BRIDGE__' in window");
  assert.equal(seedLeft, false, "the bridge token stayed readable by page scripts");
});

// The RGB rows of an 8-bit RGB or RGBA PNG, with the row filters undone.
function decodePng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20), channels = png[25] === 6 ? 4 : 3;
  const chunks = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at), type = png.toString("ascii", at + 4, at + 8);
    if (type === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const data = inflateSync(Buffer.concat(chunks)), stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = data[y * (stride + 1)], row = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? out[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + i] = (row[i] + predictor) & 0xff;
    }
  }
  return { at: (x, y) => [...out.subarray(y * stride + x * channels, y * stride + x * channels + 3)] };
}

// The board's faint glows and chalk lie over the ground colour: near it, not exactly it.
const nearly = ([r, g, b], [R, G, B]) => Math.abs(r - R) <= 10 && Math.abs(g - G) <= 10 && Math.abs(b - B) <= 10;

test("the screen shows the board-green window with the page's text, kept as a screenshot", async () => {
  const heading = await driver.wait(until.elementLocated(By.css(".titlebar-title")), 10000).then((e) => e.getRect());
  const file = join(process.env.ARDEL_ARTIFACTS, "window.png");
  execFileSync(process.env.SCREEN_GRAB, [file, "0", "0", "1280", "800"]);
  const image = decodePng(readFileSync(file));
  assert.deepEqual(image.at(1000, 17), [0x1b, 0x2e, 0x26], "the title bar's ledge colour");
  assert.ok(nearly(image.at(5, 60), [0x22, 0x38, 0x2f]), String(image.at(5, 60)));
  assert.ok(nearly(image.at(1275, 795), [0x22, 0x38, 0x2f]), String(image.at(1275, 795)));
  let chalk = false;
  for (let x = Math.floor(heading.x); x < heading.x + heading.width && !chalk; x++) {
    const [r, g, b] = image.at(x, Math.floor(heading.y + heading.height / 2));
    chalk = r > 0x80 && g > 0x80 && b > 0x80;
  }
  assert.ok(chalk, "the title's text is not on the screen");
});
