// Starting on a database whose courses table is damaged: the window opens and tells the
// student, naming the copy of the file that was kept; the file itself is left as it was.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By, until, startArdel } from "./session.mjs";

const dataFolder = join(process.env.XDG_DATA_HOME, "app.ardel.study");
const database = join(dataFolder, "ardel.sqlite3");
const copies = () => readdirSync(dataFolder).filter((name) => /^ardel\.sqlite3\.damaged-.*\.bak$/.test(name));

let driver;
let damaged;
before(async () => {
  execFileSync(process.env.DAMAGED_DATA);
  damaged = readFileSync(database);
  driver = await startArdel();
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const grab = (name, width, height) =>
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), "0", "0", String(width), String(height)]);

test("the window says the data is damaged and where its copy is kept", async () => {
  const fault = await driver.wait(until.elementLocated(By.css(".fault[role=alert]")), 60000);
  await driver.wait(until.elementTextContains(fault, "Your Ardel data is damaged"), 60000);
  const kept = copies();
  assert.equal(kept.length, 1, `copies beside the file: ${kept}`);
  const text = await fault.getText();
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
