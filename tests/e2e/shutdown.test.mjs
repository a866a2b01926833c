// Closing the window while a command still waits on the AI component: the program ends
// without touching the freed window, which the sanitizer build would report.
// A copy of the program runs with the scripted stand-in beside it as its AI component.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { pause, until } from "./desktop.mjs";

const reading = (data) => ({ data, notes: [], calls: [] });
const script = {
  rules: [
    { method: "authVerify", result: { token: "tok-1" } },
    { method: "account", result: { email: "sam@example.org" } },
    { method: "readSyllabus", result: reading({ title: "Calculus", code: "MATH 101", term: null, units: [], assessments: [] }) },
    // Still unanswered when the window closes.
    { method: "readAssignment", delayMs: 60000, result: reading({}) },
  ],
};

// The processes running the copy of the program.
function running() {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === program) found.push(pid);
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}
const standinRequests = () =>
  existsSync(process.env.ARDEL_STANDIN_LOG)
    ? readFileSync(process.env.ARDEL_STANDIN_LOG, "utf8").trim().split("\n").map((line) => JSON.parse(line).method)
    : [];

let driver;
let program;
before(async () => {
  program = programWithStandIn(script);
  driver = await startArdel(program);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

test("closing the window while read_course waits on the AI component ends the program cleanly", async () => {
  const call = (command, args = {}) => bridgeCall(driver, command, args);
  const folder = join(process.env.HOME, "Documents", "MATH 101 Calculus");
  mkdirSync(join(folder, "hw1"), { recursive: true });
  writeFileSync(join(folder, "Syllabus.txt"), "Calculus: limits, then derivatives.");
  writeFileSync(join(folder, "hw1", "brief.txt"), "Write about limits.");
  const imported = await call("import_course", { folder });
  assert.ok("result" in imported, JSON.stringify(imported));
  const verified = await call("account_verify", { email: "sam@example.org", code: "1" });
  assert.ok("result" in verified, JSON.stringify(verified));

  await driver.executeScript(`
    window.__progress = [];
    window.__ardelEvents = { emit: (event, payload) => window.__progress.push(payload.label) };`);
  assert.ok("result" in (await call("shell.event.listen", { event: "read-progress" })));
  // Started, never awaited: its answer would only come after the stand-in's delay.
  await driver.executeScript(`
    const seed = window.__ARDEL_AUTOMATION_BRIDGE__;
    fetch(seed.base + "/.bridge/" + seed.token + "/read_course", { method: "POST", body: '{"courseId":1,"force":false}' });`);
  await until(async () => (await driver.executeScript("return window.__progress")).includes("Reading hw1"), "the assignment's turn");
  await until(async () => standinRequests().includes("readAssignment"), "the assignment's request");

  assert.equal(running().length, 1);
  await driver.executeScript(`
    const seed = window.__ARDEL_AUTOMATION_BRIDGE__;
    setTimeout(() => fetch(seed.base + "/.bridge/" + seed.token + "/shell.window.close", { method: "POST", body: "{}" }), 50);`);
  await until(async () => running().length === 0, "the program's end");
  const reports = readdirSync(process.env.SANITIZER_LOG_DIR).filter((name) => name.startsWith("sanitizer"));
  assert.deepEqual(reports, [], reports.map((name) => readFileSync(join(process.env.SANITIZER_LOG_DIR, name), "utf8")).join("\n"));
});
