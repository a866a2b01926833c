// The program at idle, as ratios in one run: the processor time and the wake-ups (voluntary
// context switches of all threads, from /proc: a thread that slept and was woken; being
// preempted by other load is no wake-up) of the program and its engine's processes while
// the student does nothing, on Home, a session board whose diagrams wait undrawn above the view,
// the Course screen and Settings, against a bare WebKitGTK window (bench/startup_bare.cpp,
// one static heading) measured before and after them. Not part of the test pass; run it with
// bench/idle.sh, or by hand (no session bus, so signing in lasts the run):
//   ARDEL_BIN=… ARDEL_SOURCE_DIR=… ARDEL_ARTIFACTS=… STANDIN=… STARTUP_BARE=… XVFB=Xvfb \
//   WEBKIT_WEBDRIVER=WebKitWebDriver NODE=node DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
//   tests/e2e/run.sh tests/e2e/idle_speed.mjs
// IDLE_SECONDS (default 60) is the length of each measurement.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall, pageSettled, programWithStandIn, startArdel } from "./session.mjs";
import { until } from "./desktop.mjs";

const SECONDS = Number(process.env.IDLE_SECONDS ?? 60);
const PAGE = "ardel://localhost/e2e.html";
const TICKS_PER_SECOND = 100;
const config = JSON.parse(readFileSync(join(process.env.ARDEL_SOURCE_DIR, "config", "app.json"), "utf8")).window;

// ---- /proc

const readOr = (path, fallback) => {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return fallback;
  }
};
const pids = () => readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map(Number);
const parentOf = (pid) => {
  const stat = readOr(`/proc/${pid}/stat`, "");
  return stat ? Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) : -1;
};
/** The process and every process below it. */
function tree(root) {
  const all = pids().map((pid) => [pid, parentOf(pid)]);
  const found = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, parent] of all)
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grew = true;
      }
  }
  return [...found];
}
/** Processor time (ticks, exited threads included) and the voluntary context switches of
 * each live thread, by "pid/tid". */
function usage(pid, switches) {
  const stat = readOr(`/proc/${pid}/stat`, "");
  if (!stat) return 0;
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  for (const task of safeTasks(pid)) {
    const voluntary = /^voluntary_ctxt_switches:\s+(\d+)$/m.exec(readOr(`/proc/${pid}/task/${task}/status`, ""));
    switches.set(`${pid}/${task}`, voluntary ? Number(voluntary[1]) : 0);
  }
  return Number(fields[11]) + Number(fields[12]);
}
function safeTasks(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
}
function treeUsage(root) {
  const switches = new Map();
  const ticks = tree(root).reduce((sum, pid) => sum + usage(pid, switches), 0);
  return { ticks, switches };
}
/** The voluntary context switches between two readings: of the threads seen at both, and all of those
 * started in between (the switches of a thread that ended in between are lost). */
function switchesBetween(started, ended) {
  let count = 0;
  for (const [task, now] of ended.switches) count += now - (started.switches.get(task) ?? 0);
  return count;
}

/** What the process tree of `root` spends over `seconds`: processor per cent of one core and
 * wake-ups per second. Processes that start or end meanwhile count for the part they were seen. */
async function measure(root, seconds) {
  const started = treeUsage(root);
  const from = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const ended = treeUsage(root);
  const elapsed = Number(process.hrtime.bigint() - from) / 1e9;
  return {
    cpuPercent: +(((ended.ticks - started.ticks) / TICKS_PER_SECOND / elapsed) * 100).toFixed(3),
    wakeupsPerSecond: +(switchesBetween(started, ended) / elapsed).toFixed(1),
  };
}

/** Waits until the tree of `root` is at rest: five seconds in a row, each under 2 % of a core
 * and 5 wake-ups, as a window is once it has painted, loaded, and collected the garbage its
 * loading left (the engine's collector runs a few seconds after a page's loads end). */
async function settled(root, what) {
  let quiet = 0;
  await until(async () => {
    const now = await measure(root, 1);
    quiet = now.cpuPercent < 2 && now.wakeupsPerSecond <= 5 ? quiet + 1 : 0;
    return quiet >= 5;
  }, `${what} settling`, 120_000);
}

// ---- the bare window

async function bareWindow() {
  const bare = spawn(
    process.env.STARTUP_BARE,
    ["--heading", String(config.width), String(config.height), config.background],
    { stdio: "ignore" },
  );
  try {
    await until(() => tree(bare.pid).some((pid) => /WebKitWebProcess/.test(readOr(`/proc/${pid}/cmdline`, ""))), "the bare window's engine");
    await settled(bare.pid, "the bare window");
    return await measure(bare.pid, SECONDS);
  } finally {
    bare.kill();
  }
}

// ---- the program

const diagram = (n) => ({
  type: "diagram",
  id: `d${n}`,
  title: "A sketch",
  kind: "mermaid",
  source: `graph LR; A${n}[Secant] -->|h shrinks| B${n}[Tangent]`,
  caption: "As h shrinks.",
});
const explanation = (n) => ({
  type: "explanation",
  id: `e${n}`,
  title: `Step ${n}`,
  body: Array.from({ length: 6 }, (_, line) => `Line ${line + 1} of step ${n}: the slope of a secant tends to the tangent's.`).join("\n\n"),
});
/** A board of 14 items: diagrams first, then tall explanations, so that opened at its latest
 * item the diagrams lie among the drawn items, far above the view. */
const BOARD = Array.from({ length: 14 }, (_, n) => (n < 3 ? [diagram(n)] : [explanation(n)]));

let driver;
let program;
let course;
let session;
/** Starts the program with its course and board, signed in. */
async function startProgram() {
  const token = "tok-idle";
  const script = {
    rules: [
      { method: "authVerify", result: { token } },
      { method: "account", result: { email: "sam@example.org" } },
      ...BOARD.map((blocks, n) => ({
        method: "directorStep",
        params: { itemId: `s1-${n}` },
        result: { calls: [], move: { action: "explain", say: `Step ${n + 1}.` }, blocks: blocks.map((block) => ({ ...block, id: `s1-${n}-${block.id}` })) },
      })),
    ],
  };
  const binary = programWithStandIn(script);
  driver = await startArdel(binary);
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  assert.ok((await bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "1" })).result);
  const folder = join(process.env.HOME, "Documents", "MATH 101 Calculus");
  mkdirSync(join(folder, "Lab 1"), { recursive: true });
  writeFileSync(join(folder, "syllabus.txt"), "Derivatives.\n");
  writeFileSync(join(folder, "Lab 1", "brief.txt"), "Measure a falling ball.\n");
  ({ course } = (await bridgeCall(driver, "import_course", { folder })).result);
  session = (await bridgeCall(driver, "start_session", { courseId: course.id, assignmentId: null, track: "course" })).result;
  assert.equal(session.id, 1, "the board's item keys are those of session 1");
  for (let n = 0; n < BOARD.length; n++) {
    const step = await bridgeCall(driver, "session_step", { sessionId: session.id, request: null, claim: false, review: false, typed: false, photos: [] });
    assert.ok(step.result, JSON.stringify(step));
  }
  await driver.executeScript(`const prefs = JSON.parse(localStorage.getItem("ardel.prefs") ?? "{}");
    localStorage.setItem("ardel.prefs", JSON.stringify({ ...prefs, tipsSeen: ["session.ask", "session.tools", "home.flip", "home.start"] }));`);
  program = pids().find((pid) => readOr(`/proc/${pid}/cmdline`, "").split("\0")[0] === binary || safeExe(pid) === binary);
  assert.ok(program, "the program's process");
}
function safeExe(pid) {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return "";
  }
}
after(async () => {
  await driver?.quit().catch(() => {});
});

/** Opens the app at `route`, waits for `shown` (a script answering true) and for the page to
 * settle, then measures; `still` (a script) must hold again at the end. */
async function idleOn(route, shown, still = shown) {
  await driver.get(`${PAGE}?${new URLSearchParams({ view: "app", route: JSON.stringify(route) })}`);
  await until(() => driver.executeScript(shown), `the screen ${route.name}`);
  await pageSettled(driver, { quietMs: 500, limit: 30_000 });
  await settled(program, `the program on ${route.name}`);
  const figures = await measure(program, SECONDS);
  assert.ok(await driver.executeScript(still), `the screen ${route.name} changed while idle`);
  return figures;
}

// The bare window alone on the display, before the program starts and after it has ended.
test("the program at idle on four screens, against a bare window", async () => {
  const bareBefore = await bareWindow();
  await startProgram();
  const screens = {
    home: await idleOn({ name: "home" }, `return document.querySelector(".app h1, .app h2") !== null`),
    board: await idleOn(
      { name: "session", courseId: course.id, sessionId: session.id },
      // The latest item is drawn and the diagrams wait, undrawn, out of the view above it.
      `const board = document.querySelector(".session-board");
      const waiting = [...document.querySelectorAll(".mermaid-wait")];
      const last = document.querySelector('[data-item="s1-${BOARD.length - 1}"]');
      if (!board || !last || waiting.length === 0) return false;
      const view = board.getBoundingClientRect();
      return last.getBoundingClientRect().top < view.bottom && waiting.every((wait) => wait.getBoundingClientRect().bottom < view.top);`,
    ),
    course: await idleOn({ name: "course", courseId: course.id }, `return document.querySelector(".app h1, .app h2") !== null`),
    settings: await idleOn({ name: "settings" }, `return document.querySelector(".app h1, .app h2") !== null`),
  };
  await driver.quit();
  driver = undefined;
  const bareAfter = await bareWindow();
  const bare = {
    cpuPercent: (bareBefore.cpuPercent + bareAfter.cpuPercent) / 2,
    wakeupsPerSecond: (bareBefore.wakeupsPerSecond + bareAfter.wakeupsPerSecond) / 2,
  };
  const ratios = Object.fromEntries(
    Object.entries(screens).map(([name, figures]) => [
      name,
      {
        ...figures,
        cpuRatio: +(figures.cpuPercent / bare.cpuPercent).toFixed(2),
        wakeupRatio: +(figures.wakeupsPerSecond / bare.wakeupsPerSecond).toFixed(2),
      },
    ]),
  );
  console.log("idle", JSON.stringify({ seconds: SECONDS, bareBefore, bareAfter, screens: ratios }, null, 1));
});
