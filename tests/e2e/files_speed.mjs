// Speed of the Files tab in the real program, as ratios in one run: an assignment folder of
// 1,999 files against one of 99, the tab opened from Home's "Files" button and from the
// Assignment screen's tab switch, each timed in the page from the click until the file list
// stands drawn and until the first file's text is shown. Not part of the test pass; run it
// by hand (no session bus, so signing in lasts the run):
//   ARDEL_BIN=… ARDEL_SOURCE_DIR=… ARDEL_ARTIFACTS=… SCREEN_GRAB=… STANDIN=… XVFB=Xvfb \
//   WEBKIT_WEBDRIVER=WebKitWebDriver NODE=node DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
//   tests/e2e/run.sh tests/e2e/files_speed.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall, pageSettled } from "./session.mjs";
import { until } from "./desktop.mjs";
import { median, startSignedIn } from "./speed.mjs";

const PAGE = "ardel://localhost/e2e.html";
const ROUNDS = 7;
const SIZES = [99, 1999];
let driver;
const assignments = {};

before(async () => {
  driver = await startSignedIn();
  for (const count of SIZES) {
    const folder = join(process.env.HOME, "Documents", `OS ${count} Operating Systems`);
    const lab = join(folder, "Assignment 1");
    mkdirSync(lab, { recursive: true });
    for (let n = 0; n < count; n++) writeFileSync(join(lab, `worksheet ${n}.txt`), `Sheet ${n}: write a shell.\n`);
    const imported = await bridgeCall(driver, "import_course", { folder });
    assert.ok(imported.result, JSON.stringify(imported));
    const { course } = imported.result;
    const [assignment] = (await bridgeCall(driver, "list_assignments", { courseId: course.id })).result;
    assert.ok(assignment, `an assignment in ${folder}`);
    assignments[count] = { courseId: course.id, assignmentId: assignment.id };
  }
});
after(async () => {
  await driver?.quit().catch(() => {});
});

/** Opens the route, clicks the button `label` in its strip, and gives the milliseconds from
 * the click until the file list's rows are drawn and until the shown file's text is. */
async function timed(route, label) {
  await driver.get(`${PAGE}?view=app&route=${encodeURIComponent(JSON.stringify(route))}`);
  await until(
    () => driver.executeScript(`return [...document.querySelectorAll(".strip button")].some((b) => b.textContent.trim() === arguments[0])`, label),
    `the ${label} button`,
  );
  await pageSettled(driver, { quietMs: 300 });
  return driver.executeAsyncScript(
    `const [label, done] = arguments;
    const button = [...document.querySelectorAll(".strip button")].find((b) => b.textContent.trim() === label);
    const started = performance.now();
    let listed = null;
    const frame = () => {
      const row = document.querySelector('[aria-label="Files"] > li');
      if (listed === null && row && row.textContent.startsWith("worksheet")) listed = performance.now() - started;
      const text = document.querySelector(".viewer-col")?.textContent ?? "";
      if (listed !== null && text.includes("Sheet ")) done({ listed, shown: performance.now() - started });
      else requestAnimationFrame(frame);
    };
    button.click();
    requestAnimationFrame(frame);`,
    label,
  );
}

test("the Files tab of 1,999 files against 99, from Home and from the tab switch", async () => {
  await driver.manage().setTimeouts({ script: 120_000 });
  const runs = { home: { 99: [], 1999: [] }, tab: { 99: [], 1999: [] } };
  for (let round = 0; round < ROUNDS; round++) {
    for (const count of SIZES) {
      const { courseId, assignmentId } = assignments[count];
      runs.home[count].push(await timed({ name: "home", courseId }, "Files"));
      runs.tab[count].push(await timed({ name: "assignment", courseId, assignmentId, tab: "plan" }, "Files"));
    }
  }
  const figures = {};
  for (const path of ["home", "tab"]) {
    for (const mark of ["listed", "shown"]) {
      const [few, many] = SIZES.map((count) => median(runs[path][count].map((run) => run[mark])));
      figures[`${path} ${mark}`] = { few: Math.round(few), many: Math.round(many), ratio: +(many / few).toFixed(2) };
    }
  }
  console.log("files", JSON.stringify(figures));
  console.log("every round", JSON.stringify(runs));
});
