// Speed of Home in the real program: 30 courses of 20 assignments each, Home's first page
// against the same lists shown as plain rows, in one run. Not part of the test pass; run it
// by hand:
//   ARDEL_BIN=… ARDEL_SOURCE_DIR=… ARDEL_ARTIFACTS=… SCREEN_GRAB=… XVFB=Xvfb \
//   WEBKIT_WEBDRIVER=WebKitWebDriver NODE=node tests/e2e/run.sh tests/e2e/home_speed.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall, startArdel } from "./session.mjs";
import { until } from "./desktop.mjs";

const COURSES = 30;
const ASSIGNMENTS = 20;
let driver;
before(async () => {
  driver = await startArdel();
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  for (let c = 0; c < COURSES; c++) {
    const folder = join(process.env.HOME, "Documents", `COURSE ${100 + c} Topic ${c}`);
    for (let a = 0; a < ASSIGNMENTS; a++) {
      mkdirSync(join(folder, `Assignment ${a + 1}`), { recursive: true });
      writeFileSync(join(folder, `Assignment ${a + 1}`, "brief.txt"), `Course ${c}, assignment ${a + 1}.`);
    }
    const imported = await bridgeCall(driver, "import_course", { folder });
    assert.ok(imported.result, JSON.stringify(imported));
  }
});
after(async () => {
  await driver?.quit().catch(() => {});
});

test("Home with 30 courses of 20 assignments, against the same lists as plain rows", async () => {
  await driver.get("ardel://localhost/e2e.html?view=bench-home");
  const figures = await until(() => driver.executeScript(`return window.__e2eTimings ?? null`), "the timings", 600_000);
  console.log("home", JSON.stringify(figures));
  assert.equal(figures.assignments, COURSES * ASSIGNMENTS);
});
