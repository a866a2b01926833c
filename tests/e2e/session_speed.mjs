// Speed of the Session screen in the real program, as ratios in one run: a session of 1,000
// board items (every block type, 34 diagrams) against one of 10 items, each opened until its
// latest item is drawn in view, and the same turn's reply drawn on each. Boards are written
// through the real commands with the scripted stand-in. Not part of the test pass; run it by
// hand (no session bus, so signing in lasts the run):
//   ARDEL_BIN=… ARDEL_SOURCE_DIR=… ARDEL_ARTIFACTS=… SCREEN_GRAB=… STANDIN=… XVFB=Xvfb \
//   WEBKIT_WEBDRIVER=WebKitWebDriver NODE=node DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
//   tests/e2e/run.sh tests/e2e/session_speed.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { bridgeCall } from "./session.mjs";
import { until } from "./desktop.mjs";
import { median, startSignedIn } from "./speed.mjs";

const PAGE = "ardel://localhost/e2e.html";
const ROUNDS = 9;
const SMALL = 10;
const LARGE = 1000;
/** Turns run in the page per script call while a board is filled. */
const FILL_BATCH = 50;

const diagrams = [
  { kind: "mermaid", source: "graph LR; A[Secant] -->|h shrinks| B[Tangent]; B --> C[Slope]" },
  { kind: "svg", svg: '<svg viewBox="0 0 100 60"><path d="M5 55 Q50 -20 95 55" fill="none" stroke="currentColor" stroke-width="2"/></svg>' },
  { kind: "plot", plot: { x: [-3, 3], curves: [{ expr: "x^2", label: "x²" }, { expr: "2x - 1", label: "tangent" }] } },
];
const others = [
  (id) => ({ type: "explanation", id, title: "Why it works", body: "The **slope** of a secant is $\\frac{f(x+h)-f(x)}{h}$.\n\n- expand\n- cancel\n- let $h \\to 0$" }),
  (id) => ({ type: "math", id, steps: [{ latex: "\\frac{(x+h)^2-x^2}{h}", note: "start" }, { latex: "= 2x + h" }, { latex: "\\to 2x", highlight: true }] }),
  (id) => ({ type: "quiz", id, mode: "practice", question: "What is $\\frac{d}{dx} x^3$?", choices: [{ id: "A", text: "$3x^2$" }, { id: "B", text: "$x^2$" }], answer: "A", lookAgain: "Bring the power down.", explanation: "Power rule." }),
  (id) => ({ type: "flashcard", id, front: "Power rule", back: "$\\frac{d}{dx}x^n = n x^{n-1}$", source: "Week 3" }),
  (id) => ({ type: "exercise", id, title: "Try one", prompt: "Differentiate $x^4$.", language: "math", checks: ["Show each step", "Check with a graph"] }),
  (id) => ({ type: "hint", id, steps: ["Write the difference quotient.", "Expand $(x+h)^4$.", "Cancel $h$."] }),
  (id) => ({ type: "source", id, kind: "book", title: "Calculus, ch. 3", citation: "Stewart, 2015", quote: "The derivative is a limit." }),
  (id) => ({ type: "note", id, tone: "fix", file: "answers.txt", line: 3, text: "Say why h may go to 0 here." }),
];
/** Item n of a board: a diagram at every 30th place from the 5th, else the other types in turn. */
const blocksOf = (key, n) => {
  if (n % 30 === 5) return [{ type: "diagram", id: `${key}-d1`, title: "A sketch", caption: "As h shrinks.", ...diagrams[(n / 30) % 3 | 0] }];
  return [others[n % others.length](`${key}-b1`)];
};
const rulesFor = (session, count) =>
  Array.from({ length: count }, (_, n) => ({
    method: "directorStep",
    params: { itemId: `s${session}-${n}` },
    result: { calls: [], move: { action: "explain", say: `Step ${n + 1}.`, ...(n % 4 === 0 ? { reply: "Here's the next piece." } : {}) }, blocks: blocksOf(`s${session}-${n}`, n) },
  }));
const reply = {
  method: "directorStep",
  result: {
    calls: [],
    move: { action: "explain", say: "Here's the next step." },
    blocks: [others[0]("r-e1"), others[1]("r-m1")],
  },
};

let driver;
const boards = {};
before(async () => {
  driver = await startSignedIn([...rulesFor(1, SMALL), ...rulesFor(2, LARGE), reply]);
  // A batch of turns on a long board, on a loaded machine, outlasts the default 30 s.
  await driver.manage().setTimeouts({ script: 600_000 });
  for (const [name, count] of [["small", SMALL], ["large", LARGE]]) {
    const folder = join(process.env.HOME, "Documents", `MATH ${count} Board`);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "syllabus.txt"), "Derivatives.\n");
    const { course } = (await bridgeCall(driver, "import_course", { folder })).result;
    const session = (await bridgeCall(driver, "start_session", { courseId: course.id, assignmentId: null, track: "course" })).result;
    // Each turn adds one director item. The turns run one after another inside the page, a
    // batch per script, so the fill costs one WebDriver round trip per batch, not per turn;
    // only the reply's item count comes back.
    const filling = Date.now();
    for (let from = 0; from < count; from += FILL_BATCH) {
      const counts = await driver.executeAsyncScript(
        `const [id, turns, done] = arguments; const seed = window.__ARDEL_AUTOMATION_BRIDGE__;
        const body = JSON.stringify({ sessionId: id, request: null, claim: false, review: false, typed: false, photos: [] });
        const step = () => fetch(seed.base + "/.bridge/" + seed.token + "/session_step", { method: "POST", body })
          .then(async (r) => { const v = JSON.parse(await r.text()); return v.items ? v.items.length : JSON.stringify(v); });
        (async () => { const counts = []; for (let n = 0; n < turns; n++) counts.push(await step()); return counts; })()
          .then(done, (e) => done(String(e)));`,
        session.id,
        Math.min(FILL_BATCH, count - from),
      );
      assert.deepEqual(counts, Array.from({ length: Math.min(FILL_BATCH, count - from) }, (_, n) => from + n + 1));
    }
    console.log("filled", name, count, "items in", Date.now() - filling, "ms");
    boards[name] = { route: { name: "session", courseId: course.id, sessionId: session.id }, count };
  }
  // The tips have been seen: their layer would be drawn over every opening timed here.
  await driver.executeScript(`const prefs = JSON.parse(localStorage.getItem("ardel.prefs") ?? "{}");
    localStorage.setItem("ardel.prefs", JSON.stringify({ ...prefs, tipsSeen: ["session.ask", "session.tools"] }));`);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

/** Opens a board and answers the milliseconds until its latest item was drawn in view. */
async function open(board) {
  await driver.get(`${PAGE}?${new URLSearchParams({ view: "app", route: JSON.stringify(board.route), last: `s${board.route.sessionId}-${board.count - 1}` })}`);
  const { shown } = await until(() => driver.executeScript(`return window.__e2eTimings ?? null`), "the board", 300_000);
  return shown;
}
const turn = (board) =>
  driver.executeAsyncScript(`const done = arguments[0]; window.__e2eTimeTurn().then(done, (e) => done(String(e)))`).then((ms) => {
    assert.equal(typeof ms, "number", String(ms));
    board.count++;
    return ms;
  });
test("scrolling up a long board draws its earlier items above, with the view kept in place", async () => {
  await open(boards.large);
  const probe = `const board = document.querySelector(".session-board");
    const first = document.querySelector(".session-column > [data-item]");
    return { first: first.getAttribute("data-item"), top: Math.round(first.getBoundingClientRect().top), scroll: Math.round(board.scrollTop) };`;
  const before = await driver.executeScript(probe);
  assert.notEqual(before.first, "s2-0");
  const moved = await driver.executeScript(`document.querySelector(".session-board").scrollTop = 0; ${probe}`);
  assert.equal(moved.first, before.first);
  const after = await until(async () => {
    const now = await driver.executeScript(probe);
    return now.first !== before.first ? now : null;
  }, "earlier items");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const kept = await driver.executeScript(`return Math.round(document.querySelector('[data-item="${before.first}"]').getBoundingClientRect().top)`);
  assert.ok(Math.abs(kept - moved.top) < 4, `the item ${before.first} moved from ${moved.top} to ${kept}`);
  console.log("earlier items", JSON.stringify({ before, after }));
});

test(`a ${LARGE}-item board against a ${SMALL}-item one: opening to its latest item, and a turn's reply`, async () => {
  await open(boards.small);
  await open(boards.large);
  const times = { openSmall: [], openLarge: [], turnSmall: [], turnLarge: [] };
  for (let round = 0; round < ROUNDS; round++) {
    times.openSmall.push(await open(boards.small));
    times.turnSmall.push(await turn(boards.small));
    times.openLarge.push(await open(boards.large));
    times.turnLarge.push(await turn(boards.large));
  }
  const m = Object.fromEntries(Object.entries(times).map(([key, values]) => [key, Math.round(median(values))]));
  console.log("session board", JSON.stringify({ times, medians: m, openRatio: +(m.openLarge / m.openSmall).toFixed(2), turnRatio: +(m.turnLarge / m.turnSmall).toFixed(2) }));
});
