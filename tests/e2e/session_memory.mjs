// The web process's memory while a student opens one study session after another in the
// real program: after the first few, 90 different sessions grow it by at most 25 MB, since
// the window holds the states of a few sessions only. The same two sessions opened 90 times
// afterwards, in the same run, are the baseline the figure is printed beside. One board is written
// through the real commands with the scripted stand-in; the other sessions are copies of it
// in the program's own stored form, each with its own ids and words. The resident memory is
// read from /proc for the WebKitWebProcess that is a child of the program. Not part of the
// test pass (a web process's resident memory swings by several megabytes with its collector
// on a loaded machine; the bound itself is tested in Vitest); run it by hand, with no session
// bus, so signing in lasts the run:
//   ARDEL_BIN=… ARDEL_SOURCE_DIR=… ARDEL_ARTIFACTS=… SCREEN_GRAB=… STANDIN=… XVFB=Xvfb \
//   WEBKIT_WEBDRIVER=WebKitWebDriver NODE=node DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
//   tests/e2e/run.sh tests/e2e/session_memory.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { until } from "./desktop.mjs";

const PAGE = "ardel://localhost/e2e.html";
const ITEMS = 120;
const FIRST_FEW = 6;
const DIFFERENT = 90;
const LIMIT_MB = 25;

const blocksOf = (key, n) =>
  [
    [{ type: "explanation", id: `${key}-e1`, title: `Why step ${n} works`, body: `The **slope** of a secant is $\\frac{f(x+h)-f(x)}{h}$ at step ${n}.\n\n- expand\n- cancel\n- let $h \\to 0$` }],
    [{ type: "math", id: `${key}-m1`, steps: [{ latex: `\\frac{(x+${n})^2-x^2}{${n}}`, note: "start" }, { latex: `= 2x + ${n}` }, { latex: "\\to 2x", highlight: true }] }],
    [{ type: "quiz", id: `${key}-q1`, mode: "practice", question: `What is $\\frac{d}{dx} x^${n + 2}$?`, choices: [{ id: "A", text: `$${n + 2}x^${n + 1}$` }, { id: "B", text: "$x^2$" }], answer: "A", lookAgain: "Bring the power down.", explanation: "Power rule." }],
    [{ type: "flashcard", id: `${key}-f1`, front: `Power rule ${n}`, back: "$\\frac{d}{dx}x^n = n x^{n-1}$", source: "Week 3" }],
    [{ type: "hint", id: `${key}-h1`, steps: ["Write the difference quotient.", `Expand $(x+h)^${n}$.`, "Cancel $h$."] }],
    [{ type: "plot", id: `${key}-p1`, title: "Tangent", plot: { x: [-3, 3], curves: [{ expr: "x^2", label: "x²" }, { expr: `2x - ${n}`, label: "tangent" }] } }],
  ][n % 6];
const script = {
  rules: [
    { method: "authVerify", result: { token: "tok-memory" } },
    { method: "account", result: { email: "sam@example.org" } },
    ...Array.from({ length: ITEMS }, (_, n) => ({
      method: "directorStep",
      params: { itemId: `s1-${n}` },
      result: { calls: [], move: { action: "explain", say: `Step ${n + 1} of the slope.`, reply: n % 2 ? "Here's the next piece." : undefined }, blocks: blocksOf(`s1-${n}`, n) },
    })),
  ],
};

const database = () => join(process.env.XDG_DATA_HOME, "app.ardel.study", "ardel.sqlite3");
const sql = (text) => execFileSync("sqlite3", ["-cmd", ".timeout 10000", database(), text], { encoding: "utf8" });

/** The resident memory of the program's web process, in kB. */
function webProcessKb() {
  const program = join(process.env.HOME, "bin", "ardel");
  const info = (pid) => {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      return { pid, exe: readlinkSync(`/proc/${pid}/exe`), ppid: Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) };
    } catch {
      return null; // gone, or not ours to read
    }
  };
  const all = readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map(info).filter(Boolean);
  const programs = new Set(all.filter((p) => p.exe === program).map((p) => Number(p.pid)));
  const web = all.filter((p) => programs.has(p.ppid) && p.exe.endsWith("WebKitWebProcess"));
  assert.equal(web.length, 1, "one web process of the program");
  return Number(readFileSync(`/proc/${web[0].pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m)[1]);
}

let driver;
let courseId;
before(async () => {
  driver = await startArdel(programWithStandIn(script));
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  assert.ok((await bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "1" })).result);
  const folder = join(process.env.HOME, "Documents", "MATH 201 Calculus");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "syllabus.txt"), "Derivatives.\n");
  courseId = (await bridgeCall(driver, "import_course", { folder })).result.course.id;
  const session = (await bridgeCall(driver, "start_session", { courseId, assignmentId: null, track: "course" })).result;
  assert.equal(session.id, 1, "the stand-in's item ids name session 1");
  for (let n = 0; n < ITEMS; n++) {
    const view = await bridgeCall(driver, "session_step", { sessionId: 1, request: null, claim: false, review: false, typed: false, photos: [] });
    assert.equal(view.result?.items?.length, n + 1, JSON.stringify(view));
  }
  // Sessions 2 … as copies of the first board, each with its own keys, block ids and words.
  const last = FIRST_FEW + DIFFERENT + 1;
  sql(`WITH RECURSIVE k(id) AS (SELECT 2 UNION ALL SELECT id + 1 FROM k WHERE id < ${last})
    INSERT INTO sessions (id, course_id, assignment_id, started_at) SELECT id, ${courseId}, NULL, unixepoch() FROM k;
    WITH RECURSIVE k(id) AS (SELECT 2 UNION ALL SELECT id + 1 FROM k WHERE id < ${last})
    INSERT INTO board_items (key, session_id, position, say, blocks, move, created_at)
      SELECT 's' || k.id || substr(b.key, 3), k.id, b.position, b.say || ' (session ' || k.id || ')',
             replace(replace(b.blocks, '"s1-', '"s' || k.id || '-'), 'step ', 'session ' || k.id || ' step '), b.move, b.created_at
      FROM board_items b, k WHERE b.session_id = 1;`);
  assert.equal(sql(`SELECT COUNT(*) FROM board_items`).trim(), String(ITEMS * last));
  await driver.executeScript(`localStorage.setItem("ardel.prefs", JSON.stringify({ setupDone: true, tipsSeen: ["session.ask", "session.tools"] }))`);
  await driver.get(`${PAGE}?${new URLSearchParams({ view: "app", route: JSON.stringify({ name: "session", courseId, sessionId: 1 }) })}`);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

/** Goes to a session as the window would and waits until its last item is drawn. */
async function open(sessionId) {
  await until(() => driver.executeScript(`return typeof window.__e2eGo === "function"`), "the app");
  await driver.executeScript(`window.__e2eGo(arguments[0])`, { name: "session", courseId, sessionId });
  await until(
    () => driver.executeScript(`return document.querySelector(arguments[0]) !== null && document.querySelector(".board-busy") === null`, `.session-screen [data-item="s${sessionId}-${ITEMS - 1}"]`),
    `session ${sessionId} drawn`,
  );
}
/** The web process's memory once what is no longer held has been collected: the page makes
 * short-lived garbage until the collector has run, then the least reading of the next
 * seconds, once no new least one has come for three seconds. */
async function settledMb() {
  await driver.executeAsyncScript(`const done = arguments[0];
    let round = 0;
    const churn = () => {
      for (let n = 0; n < 16; n++) new Array(1 << 17).fill(round);
      if (++round < 24) setTimeout(churn, 50);
      else done();
    };
    churn();`);
  let least = Infinity;
  let since = Date.now();
  const started = Date.now();
  while (Date.now() - since < 3000 && Date.now() - started < 30000) {
    const kb = webProcessKb();
    if (kb < least - 256) {
      least = kb;
      since = Date.now();
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  return least / 1024;
}

test(`${DIFFERENT} different sessions grow the web process by at most ${LIMIT_MB} MB after the first few`, async () => {
  for (let id = 1; id <= FIRST_FEW; id++) await open(id);
  for (let id = 1; id <= FIRST_FEW; id++) await open(id);
  const start = await settledMb();
  for (let id = FIRST_FEW + 1; id <= FIRST_FEW + DIFFERENT; id++) await open(id);
  const different = await settledMb();
  // The baseline: the same two sessions, 90 times.
  for (let round = 0; round < DIFFERENT; round++) await open(1 + (round % 2));
  const same = await settledMb();
  const figures = {
    startMb: Math.round(start),
    differentSessions90Mb: Math.round((different - start) * 10) / 10,
    perDifferentSessionKb: Math.round(((different - start) * 1024) / DIFFERENT),
    sameSessions90TimesMb: Math.round((same - different) * 10) / 10,
    load: readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" "),
  };
  console.log("web process", JSON.stringify(figures));
  writeFileSync(join(process.env.ARDEL_ARTIFACTS, "session-memory.json"), `${JSON.stringify(figures, null, 2)}\n`);
  assert.ok(different - start <= LIMIT_MB, `${DIFFERENT} different sessions grew the web process by ${figures.differentSessions90Mb} MB`);
});
