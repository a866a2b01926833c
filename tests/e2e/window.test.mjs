// The program's window: title, size, the version the page asks for, the policy header.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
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

test("the page shows the version the program reports", async () => {
  const version = await driver.findElement(By.id("version"));
  await driver.wait(until.elementTextIs(version, "0.2.1"), 10000);
  assert.equal(await driver.findElement(By.css("h1")).getText(), "Ardel");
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

test("a screenshot of the window is kept", async () => {
  const png = Buffer.from(await driver.takeScreenshot(), "base64");
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  writeFileSync(join(process.env.ARDEL_ARTIFACTS, "window.png"), png);
});
