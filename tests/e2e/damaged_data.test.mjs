// Starting on a database whose courses table is damaged: the window opens and tells the
// student, naming the copy of the file that was kept; the file itself is left as it was. The
// start after a signed-in one, which draws Home from the course list kept last time, says so
// too, and the page's next start (nobody signed in, so no list kept) says it again.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, readlinkSync, realpathSync } from "node:fs";
import { join } from "node:path";
import { By, until, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { until as probe } from "./desktop.mjs";

const dataFolder = join(process.env.XDG_DATA_HOME, "app.ardel.study");
const database = join(dataFolder, "ardel.sqlite3");
const copies = () => readdirSync(dataFolder).filter((name) => /^ardel\.sqlite3\.damaged-.*\.bak$/.test(name));
const email = "sam@example.org";
const damage = "Your Ardel data is damaged";

let driver;
let program;
let damaged;
const js = (body) => driver.executeScript(body);
const storageHolds = (key) => js(`return localStorage.getItem(${JSON.stringify(key)})`);

// WebKit writes local storage into the data folder's web view store; what is on disk is what
// the next start reads.
function onDisk(text) {
  const files = (folder) =>
    readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
      entry.isDirectory() ? files(join(folder, entry.name)) : [join(folder, entry.name)],
    );
  const wanted = [Buffer.from(text, "utf8"), Buffer.from(text, "utf16le")];
  return files(join(dataFolder, "webview")).some((file) => {
    const bytes = readFileSync(file);
    return wanted.some((form) => bytes.includes(form));
  });
}
const running = () =>
  readdirSync("/proc").some((pid) => {
    try {
      return /^\d+$/.test(pid) && readlinkSync(`/proc/${pid}/exe`) === realpathSync(program);
    } catch {
      return false;
    }
  });

before(async () => {
  // A signed-in start on the sound database keeps its course list for the next start.
  execFileSync(process.env.DAMAGED_DATA, ["course"]);
  program = programWithStandIn({
    rules: [
      { method: "authVerify", result: { token: "tok-damaged-1" } },
      { method: "account", result: { email } },
    ],
  });
  driver = await startArdel(program);
  await probe(async () => (await bridgeCall(driver, "account_verify", { email, code: "123456" })).result, "signing in");
  await driver.navigate().refresh();
  await probe(async () => (await storageHolds("ardel.start.courses"))?.includes("Biology"), "the kept course list");
  await probe(() => onDisk("ardel.start.courses"), "the kept course list on disk");
  await driver.quit();
  await probe(() => !running(), "the program's end");
  // The sign-in lasted that run only (no keyring).
  execFileSync(process.env.DAMAGED_DATA, ["damage"]);
  damaged = readFileSync(database);
  driver = await startArdel(program);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const grab = (name, width, height) =>
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), "0", "0", String(width), String(height)]);
const fault = async () => {
  const shown = await driver.wait(until.elementLocated(By.css(".fault[role=alert]")), 60000);
  await driver.wait(until.elementTextContains(shown, damage), 60000);
  return shown;
};

test("a start from the course list kept last time shows the damage in place of Home", async () => {
  await fault();
  assert.equal(await js(`return document.querySelector("[data-rail], .opening") === null`), true, "Home or its outline stays");
  assert.equal(await js(`return document.activeElement.textContent`), "Try again");
  grab("damaged-data-kept-list.png", 1280, 800);
});

test("the window says the data is damaged and where its copy is kept", async () => {
  // Nobody is signed in now, so the kept list is gone: the page's next start waits for the list.
  await probe(async () => (await storageHolds("ardel.start")) === null, "the signed-out start");
  await driver.navigate().refresh();
  const shown = await fault();
  const kept = copies();
  assert.equal(kept.length, 1, `copies beside the file: ${kept}`);
  const text = await shown.getText();
  assert.ok(text.includes("Ardel has stopped saving changes"), text);
  assert.ok(text.includes(`A copy of it as it was is kept at ${join(dataFolder, kept[0])}.`), text);
  assert.ok(readFileSync(database).equals(damaged), "the damaged file was written");
  grab("damaged-data.png", 1280, 800);
  await driver.manage().window().setRect({ width: 1024, height: 680 });
  await driver.wait(async () => (await driver.executeScript("return window.innerWidth")) <= 1024, 10000);
  const overflow = await driver.executeScript(
    `const f = document.querySelector(".fault"); const r = f.getBoundingClientRect();
     return r.right <= window.innerWidth + 1 && r.bottom <= window.innerHeight + 1 && f.scrollWidth <= f.clientWidth + 1`,
  );
  assert.ok(overflow, "the sentence does not fit the smallest window");
  grab("damaged-data-small.png", 1024, 680);
});
