// Speed of the board and the Word viewer in the real program, each against the same text as
// plain paragraphs in the same run. Not part of the test pass; run it by hand:
//   ARDEL_BIN=… ARDEL_SOURCE_DIR=… ARDEL_ARTIFACTS=… SCREEN_GRAB=… XVFB=Xvfb \
//   WEBKIT_WEBDRIVER=WebKitWebDriver NODE=node tests/e2e/run.sh tests/e2e/viewers_speed.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall, startArdel } from "./session.mjs";
import { until } from "./desktop.mjs";
import { makeDocx } from "./course_files.mjs";

const PAGE = "ardel://localhost/e2e.html";
let driver;
before(async () => {
  const folder = join(process.env.HOME, "Documents", "HIST 110 Essays");
  mkdirSync(folder, { recursive: true });
  const parts = [];
  let size = 0;
  for (let i = 0; size < 2_450_000; i++) {
    const text = `Paragraph ${i}: the treaty of ${1600 + (i % 300)} changed the borders of the region, and the essay weighs three accounts of why it held.`;
    parts.push(i % 40 === 0 ? { heading: `Section ${i / 40 + 1}` } : text);
    size += text.length + 90;
  }
  const bytes = await makeDocx(parts, { store: true });
  writeFileSync(join(folder, "long essay.docx"), bytes);
  console.log(`docx: ${bytes.length} bytes, ${parts.length} paragraphs`);
  driver = await startArdel();
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  assert.ok((await bridgeCall(driver, "import_course", { folder })).result);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const timings = async (query) => {
  await driver.get(`${PAGE}?${new URLSearchParams(query)}`);
  return until(() => driver.executeScript(`return window.__e2eTimings ?? null`), "the timings", 600_000);
};

test("a board of 300 blocks with 10 diagrams, against plain paragraphs", async () => {
  const figures = await timings({ view: "bench-board" });
  console.log("board", JSON.stringify(figures));
});

test("where the board's time goes: its parts timed alone", async () => {
  const figures = await timings({ view: "bench-board-split" });
  console.log("board split", JSON.stringify(figures));
});

test("a 2 MB Word document, against its paragraphs as plain text", async () => {
  const figures = await timings({ view: "bench-docx", name: "long essay.docx" });
  console.log("docx", JSON.stringify(figures));
});
