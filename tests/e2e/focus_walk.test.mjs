// The focus never falls to the page, in the real program at 1024 × 680 with the scripted
// stand-in answering slowly or failing: the page notes the focused element every 100 ms
// during and after each action, and none of those notes may be the page's body. First the
// actions that dropped it (a control disabled while it works, or removed or replaced while it
// has the focus), each with where the focus must be after; then a keyboard walk of every
// screen in the same program start, pressing each control that stays on its screen, with a
// table of what was pressed and sampled. axe runs with the dialogs open. Screenshots at
// 1024 × 680 and 1280 × 800 are kept under the artifacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { bridgeCall, pageSettled, programWithStandIn, startArdel } from "./session.mjs";
import { geometry, until, windowsNamed, xdotool } from "./desktop.mjs";

const token = "tok-focus-walk-41c";
const email = "sam@example.org";
const call = { providerId: "ardel", model: "m", mode: "text", inputTokens: 1, outputTokens: 2, cacheReadTokens: 0, cacheWriteTokens: 0, costUsd: null, latencyMs: 3, ok: true, error: null };
const folder = join(process.env.HOME, "Documents", "MATH 201 Calculus");
const spare = join(process.env.HOME, "Documents", "HIST 110 History");
const day = (offset) => {
  const at = new Date();
  at.setDate(at.getDate() + offset);
  return at.toISOString().slice(0, 10);
};
const syllabus = {
  title: "Calculus",
  code: "MATH 201",
  term: "",
  units: [
    { title: "Derivatives", starts: day(-10), ends: day(10), summary: "Slopes.", concepts: ["chain rule"] },
    { title: "Integrals", starts: day(11), ends: day(30), summary: "Areas.", concepts: ["area"] },
  ],
  assessments: [
    { title: "hw1", kind: "assignment", due: day(5), weight: "10%", units: ["Derivatives"] },
    { title: "hw2", kind: "assignment", due: day(12), weight: "10%", units: ["Integrals"] },
  ],
};
const milestones = [
  { title: "Write slope()", doneWhen: "It runs", kind: "build" },
  { title: "Write area()", doneWhen: "It sums", kind: "build" },
  { title: "Test both", doneWhen: "The tests pass", kind: "build" },
];
const notes = [
  { file: "hw1/code/slope.py", line: 2, kind: "fix", text: "A step of 1e-6 loses digits here." },
  { file: "hw1/code/slope.py", line: 4, kind: "fix", text: "Name the step." },
];
const lessonDocument = {
  id: "writer-id",
  title: "Slopes in small steps",
  part: { n: 1, of: 1 },
  blocks: [{ type: "explanation", id: "e1", title: "A step", body: "Take a small step $h$." }],
};
const flashcard = (id, front, back) => ({ type: "flashcard", id, front, back });
const hint = { type: "hint", id: "h1", steps: ["Look at the step size.", "Try $h = 10^{-4}$."] };
const script = {
  rules: [
    { method: "authStart", result: null },
    { method: "authVerify", result: { token } },
    { method: "account", result: { email } },
    { method: "signOut", result: null },
    // Slow enough for a good many notes of the focus while each waits.
    { method: "feedback", delayMs: 1200, result: null },
    { method: "readSyllabus", result: { data: syllabus, notes: [], calls: [call] } },
    { method: "readAssignment", result: { data: { title: "hw", summary: "Two functions.", due: null, matches: null, questions: [] }, notes: [], calls: [call] } },
    {
      method: "setupQuestions",
      result: { data: { questions: [{ id: "how", text: "Anything I should know about how you work?", kind: "text", choices: [], required: false }], known: [] }, calls: [call] },
    },
    { method: "planAssignment", delayMs: 1500, result: { plan: { milestones, scope: { summary: "You write slope() and area()." } }, calls: [call] } },
    { method: "tidyNotebook", delayMs: 500, result: { calls: [call], data: { notebook: "- Sam writes tests first." } } },
    { method: "reviewWork", delayMs: 800, result: { review: { notes, evidence: { status: "pass" } }, calls: [call] } },
    // The first lesson fails after a while; the next is written.
    { method: "generateLesson", times: 1, delayMs: 1500, error: { kind: "network", message: "The model took too long to answer." } },
    { method: "generateLesson", delayMs: 1500, result: { lesson: lessonDocument, notes: [], calls: [] } },
    {
      method: "directorStep",
      times: 1,
      result: {
        move: { action: "explain", concept: "chain rule", say: "A hint and two cards." },
        blocks: [hint, flashcard("c1", "What is a slope?", "Rise over run."), flashcard("c2", "What is h?", "A small step.")],
        calls: [],
      },
    },
    { method: "directorStep", delayMs: 600, result: { move: { action: "explain", say: "Go on." }, blocks: [], calls: [] } },
    { method: "reflect", result: { calls: [], data: { did: ["Slopes"], nextTime: "Areas.", notebook: "- Slopes.", plan: "Areas next." } } },
  ],
};

let driver;
let windowId;
let course;
let spareCourse;
let hw1;
let hw2;
let sessionId;

const js = (body, ...args) => driver.executeScript(body, ...args);
async function command(name, args = {}) {
  const answer = await bridgeCall(driver, name, args);
  assert.ok("result" in answer, `${name}: ${JSON.stringify(answer)}`);
  return answer.result;
}
const PAGE = "ardel://localhost/e2e.html";
const texts = (css) => js(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const windowSize = async (width, height) => {
  xdotool("windowsize", windowId, String(width), String(height));
  await until(async () => (await js("return [innerWidth, innerHeight].join('x')")) === `${width}x${height}`, `a window of ${width} x ${height}`);
};
const screenshot = async (name) => {
  await pageSettled(driver, { quietMs: 300, limit: 60000 });
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), String(x), String(y), String(width), String(height)]);
};
const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const RIGHT = "\uE014";
const SPACE = " ";
const keys = (...sent) => driver.actions().sendKeys(...sent).perform();

// The page's own notes of the focus, one every 100 ms, kept across the test's reads; and the
// walker's view of the page: the controls Tab reaches, inside the open dialog if there is one.
const PROBE = `
if (!window.__focus) {
  const label = (e) => (e.getAttribute("aria-label") || e.textContent || e.getAttribute("placeholder") || "").trim().replace(/\\s+/g, " ").slice(0, 40);
  const notes = [];
  const note = () => {
    const e = document.activeElement;
    const body = e === null || e === document.body || !e.isConnected;
    notes.push(body ? "<body>" : e.tagName.toLowerCase() + " " + label(e));
  };
  const shown = (e) => e.checkVisibility({ visibilityProperty: true }) && !e.closest("[hidden], [inert]");
  const modal = () => [...document.querySelectorAll('[aria-modal="true"]')].filter((m) => !m.closest("[inert]")).pop() ?? null;
  const stops = () => {
    const root = modal() ?? document.querySelector(".win > .app");
    if (!root) return [];
    const all = [...root.querySelectorAll('a[href], button, input, select, textarea, summary, [tabindex]')];
    return all.filter((e) => e.tabIndex >= 0 && !e.disabled && shown(e) && !e.closest(".rail, .titlebar"));
  };
  window.__focus = { notes, timer: setInterval(note, 100), label, stops, modal, note };
  note();
}`;
const probe = () => js(PROBE);
const noted = () => js(`return window.__focus.notes.length`);
const notesTaken = () => js(`return window.__focus.notes.splice(0)`);
/** Waits until the page has taken `count` more notes of the focus. */
const moreNotes = async (count) => {
  const after = (await noted()) + count;
  await until(async () => (await noted()) >= after, `${count} notes of the focus`);
};
/** The sampler installed once the screen's arrival has put the focus on it (a page just loaded has it on its body). */
const arrived = async () => {
  await until(() => js(`const e = document.activeElement; return e !== null && e !== document.body`), "the focus on the screen");
  await probe();
};
const focused = () => js(`const e = document.activeElement; return e && e !== document.body ? window.__focus.label(e) : "<body>"`);
const openRoute = async (route, ready) => {
  await driver.get(`${PAGE}?view=app&route=${encodeURIComponent(JSON.stringify(route))}`);
  await until(async () => js(`return document.querySelector(arguments[0]) !== null`, ready), `the ${route.name} screen`);
  await arrived();
};
/** The shown control whose accessible name is `name`, inside `within`. */
const control = (name, within = "body") =>
  until(
    () =>
      js(
        `return [...document.querySelectorAll(arguments[0] + " button, " + arguments[0] + " [role=tab], " + arguments[0] + " input, " + arguments[0] + " textarea")].find((b) => window.__focus.label(b) === arguments[1] && b.checkVisibility() && !b.disabled && b.getAttribute("aria-disabled") !== "true") ?? null`,
        within,
        name,
      ),
    `the control "${name}"`,
  );
const focusOn = async (name, within) => js(`arguments[0].focus()`, await control(name, within));

// What went wrong in a test's actions, each told once all of them have run.
let faults = [];
const fault = (line) => faults.push(line);
function assertNoFaults() {
  const found = faults;
  faults = [];
  assert.deepEqual(found, [], found.join("\n"));
}

/**
 * Does `act` (a press from the keyboard) while the page notes the focus; once `done` holds, ten
 * notes more. A note of the body is a fault; gives the notes.
 */
async function watch(what, act, done) {
  await notesTaken();
  await act();
  await until(done, `${what}: done`).catch(async (error) => {
    throw new Error(`${error.message}; focus: ${await focused()}; toast: ${await texts(".toast")}; notes: ${(await js("return window.__focus.notes")).join(" | ")}`);
  });
  await moreNotes(10);
  const taken = await notesTaken();
  const lost = taken.filter((entry) => entry === "<body>").length;
  console.log(`${what}: ${lost} of ${taken.length} notes on the page's body`);
  if (lost > 0) fault(`${what}: the focus was on the page's body in ${lost} of ${taken.length} notes: ${taken.join(" | ")}`);
  return taken;
}
const pressWatch = (what, name, done, within) =>
  watch(
    what,
    async () => {
      await focusOn(name, within);
      await keys(ENTER);
    },
    done,
  );
/** The caret at the end of a field's text, the focus in it. */
const atEndOf = (css) => js(`const f = document.querySelector(arguments[0]); f.focus(); f.setSelectionRange(f.value.length, f.value.length)`, css);
const focusIs = async (what, expected) => {
  const now = await focused();
  if (now !== expected) fault(`${what}: the focus is on "${now}", not "${expected}"`);
};
/** Flips Home to the page of `name`. */
async function showPage(name) {
  for (let flips = 0; flips < 6 && !(await texts(".home-board .page-name")).includes(name); flips++)
    await js(`document.querySelector(arguments[0] < 3 ? ".flip-arrow[aria-label^='Next']" : ".flip-arrow[aria-label='Previous assignment']")?.click()`, flips);
  await until(async () => (await texts(".home-board .page-name")).includes(name), `${name}'s page`);
}

before(async () => {
  for (const [path, files] of [
    [folder, { "Syllabus.txt": "MATH 201 Calculus. Units: derivatives, integrals.", "hw1/brief.txt": "Q1. Write slope(f, x).", "hw2/brief.txt": "Q1. Write area(f, a, b)." }],
    [spare, { "notes.txt": "History.\n" }],
  ]) {
    for (const [name, text] of Object.entries(files)) {
      mkdirSync(join(path, name, ".."), { recursive: true });
      writeFileSync(join(path, name), text);
    }
  }
  driver = await startArdel(programWithStandIn(script));
  windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  await command("account_verify", { email, code: "123456" });
  course = (await command("import_course", { folder })).course;
  spareCourse = (await command("import_course", { folder: spare })).course;
  await command("read_course", { courseId: course.id, force: false });
  const assignments = await command("list_assignments", { courseId: course.id });
  hw1 = assignments.find((a) => a.name === "hw1");
  hw2 = assignments.find((a) => a.name === "hw2");
  const session = await command("start_session", { courseId: course.id, assignmentId: null, track: "course" });
  sessionId = session.id;
  await command("session_step", { sessionId, request: "Help me", claim: false, review: false, typed: true, photos: [] });
  const code = await command("make_code_folder", { assignmentId: hw1.id, name: null });
  writeFileSync(join(code, "slope.py"), "def slope(f, x):\n    return (f(x + 1e-6) - f(x)) / 1e-6\n");
  await windowSize(1024, 680);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

test("Home: a tip's Got it holding the focus goes on the flip key; Set up, Make my plan, Looks right and Finish later keep it", async () => {
  await openRoute({ name: "home", courseId: course.id }, ".home-board .page-name");
  // The first tip takes the focus to its Got it.
  await until(async () => (await focused()) === "Got it", "the tip's Got it holding the focus");
  await watch("→ with the tip on Got it", () => keys(RIGHT), async () => (await texts(".page-count")).join("").startsWith("2 of"));
  // The tips are done with for the rest of the run.
  await js(`localStorage.setItem("ardel.prefs", JSON.stringify({ ...JSON.parse(localStorage.getItem("ardel.prefs") ?? "{}"), tipsSeen: ["home.go", "home.dots", "home.flip", "home.add", "session.ask", "session.tools", "assignment.files"] }))`);

  await openRoute({ name: "home", courseId: course.id }, ".home-board .page-name");
  await showPage("hw1");
  const heading = (text) => async () => (await texts(".takeover h1, .takeover .board-display")).some((t) => t.includes(text));
  await pressWatch("Set up", "Set up", heading("Anything I should know"));
  await screenshot("focus-walk-setup-1024.png");
  await assertAccessible(driver, "the setup takeover");
  const field = await until(() => js(`return document.querySelector(".takeover textarea, .takeover input[type=text]")`), "the answer field");
  await field.sendKeys("I write tests first.");
  const planning = await pressWatch("Make my plan", "Make my plan", heading("You write slope() and area()."), ".takeover");
  if (!planning.some((entry) => entry !== "<body>")) fault(`Make my plan: ${planning.join(" | ")}`);
  const gone = async () => (await texts(".takeover")).length === 0;
  await pressWatch("Looks right", "Looks right", async () => (await gone()) || (await texts(".takeover .setup-option")).length === 3, ".takeover");
  // The code step, if it is asked: its own key 3, "Not now".
  if (!(await gone())) await watch("Not now", () => keys("3"), gone);

  // The plan made, the assignment is shown. Finish later, of a setup opened from Home.
  await until(async () => (await texts(".ms-card .board-title")).length > 0, "hw1's plan");
  await screenshot("focus-walk-plan-1024.png");
  await openRoute({ name: "home", courseId: course.id }, ".home-board .page-name");
  await showPage("hw2");
  await pressWatch("Set up hw2", "Set up", heading("Anything I should know"));
  await (await until(() => js(`return document.querySelector(".takeover textarea, .takeover input[type=text]")`), "the answer field")).sendKeys("Later.");
  await keys(ESCAPE);
  await until(async () => (await texts(".leave-question")).length > 0, "Finish later?");
  await assertAccessible(driver, "the Finish later question");
  await pressWatch("Finish later", "Finish later", async () => (await texts(".takeover")).length === 0, ".leave-question");
  assertNoFaults();
});

test("the plan: Move down, a milestone saved by Enter, Delete and Undo, a note dealt with", async () => {
  await openRoute({ name: "assignment", courseId: course.id, assignmentId: hw1.id, tab: "plan" }, ".ms-card .board-title");
  const cardTitle = async () => (await texts(".ms-card .board-title"))[0];
  const order = async () => (await texts(".ms-list .ms-row")).join(" | ");
  for (const time of ["Move down", "Move down again"]) {
    const was = await order();
    await pressWatch(time, "Move down", async () => (await order()) !== was, ".ms-card");
  }

  await focusOn("Edit", ".ms-card");
  await keys(ENTER);
  await until(() => js(`return document.getElementById("ms-edit-title")`), "the edit form");
  await atEndOf("#ms-edit-title");
  await keys(" now");
  await watch(
    "a milestone edit saved by Enter",
    () => keys(ENTER),
    async () => (await texts(".ms-card form")).length === 0 && (await cardTitle()).endsWith(" now"),
  );

  const rows = await order();
  await pressWatch("Delete", "Delete", async () => (await focused()) === "Undo", ".ms-card");
  await pressWatch("Undo", "Undo", async () => (await texts(".undo-dock")).length === 0 && (await order()) === rows, ".undo-dock");

  await pressWatch("Check my work", "Check my work", async () => (await texts(".work-note")).length === 2);
  await pressWatch("Mark as dealt with", "Mark as dealt with", async () => (await texts(".work-note")).length === 1, ".work-note");
  await focusIs("Mark as dealt with", "slope.py:4");
  await pressWatch("the last note dealt with", "Mark as dealt with", async () => (await texts(".work-note")).length === 0, ".work-note");
  assertNoFaults();
});

test("the Course screen: a unit saved by Enter, a deadline saved", async () => {
  await openRoute({ name: "course", courseId: course.id }, ".course-screen .unit-card");
  await focusOn("Edit unit", ".unit-card");
  await keys(ENTER);
  await until(() => js(`return document.querySelector(".unit-form input")`), "the unit form");
  await atEndOf(".unit-form input");
  await keys(" and rates");
  await watch("a unit saved by Enter", () => keys(ENTER), async () => (await texts(".unit-form")).length === 0 && (await texts(".unit-card h3")).some((t) => t.endsWith(" and rates")));

  await focusOn("Edit", ".deadline-row, .course-screen");
  await keys(ENTER);
  await until(async () => (await texts("[role=dialog] .heading")).some((t) => t.startsWith("Edit ")), "the deadline editor");
  await assertAccessible(driver, "the deadline editor");
  await pressWatch("deadline Save", "Save", async () => (await texts("[role=dialog]")).length === 0, "[role=dialog]");
  assertNoFaults();
});

test("the mini-lesson dialog: Make lesson while it writes, when writing fails, and when it is written", async () => {
  await openRoute({ name: "board", courseId: course.id }, ".study-board");
  await focusOn("Mini-lesson");
  await keys(ENTER);
  await until(async () => (await texts("[role=dialog] .heading")).includes("Make a mini-lesson"), "the dialog");
  await assertAccessible(driver, "the mini-lesson dialog");
  await driver.switchTo().activeElement().sendKeys("small steps");
  const failing = await pressWatch("Make lesson, failing", "Make lesson", async () => (await texts(".mini-lesson-error")).length > 0, "[role=dialog]");
  if (failing.filter((entry) => entry.includes("Writing…")).length < 5) fault(`Make lesson: too few notes on it while it wrote: ${failing.join(" | ")}`);
  await focusIs("Make lesson, failing", "Make lesson");
  await screenshot("focus-walk-lesson-failed-1024.png");
  await pressWatch("Make lesson", "Make lesson", async () => (await texts(".lesson-screen h1")).includes("Slopes in small steps"), "[role=dialog]");
  assertNoFaults();
});

test("Settings: feedback Send and Show licences", async () => {
  await openRoute({ name: "settings", tab: "general" }, ".settings-section");
  const feedback = await until(() => js(`return document.getElementById("feedback")`), "the feedback field");
  await feedback.sendKeys("The focus stays put now.");
  const sending = await pressWatch("feedback Send", "Send", async () => (await texts(".toast")).some((t) => t.includes("Thanks")), ".feedback-send");
  if (!sending.some((entry) => entry.startsWith("button Send"))) fault(`feedback Send: ${sending.join(" | ")}`);
  await focusIs("feedback Send", "Send");
  await pressWatch("Show licences", "Show licences", async () => (await texts(".licence-row")).length > 5);
  await focusIs("Show licences", "Search licences");
  assertNoFaults();
});

test("the hint ladder's last step, and Remove course", async () => {
  await openRoute({ name: "session", courseId: course.id, sessionId }, ".session-screen .hint");
  await pressWatch("Show a hint", "Show a hint", async () => (await texts(".hint-step")).length === 1, ".hint");
  await pressWatch("the last hint", "Another hint", async () => (await texts(".hint-step")).length === 2, ".hint");
  if (!(await js(`return document.activeElement === document.querySelector(".hint-step:last-child")`))) fault(`the last hint: the focus is on "${await focused()}", not the last step`);

  await openRoute({ name: "library" }, ".library-course");
  await focusOn(`Remove ${spareCourse.name}`);
  await keys(ENTER);
  await until(async () => (await texts("[role=dialog] .heading")).length > 0, "the confirmation");
  await assertAccessible(driver, "the removal confirmation");
  await pressWatch("Remove course", "Remove course", async () => (await texts("[role=dialog]")).length === 0 && (await texts(".library-course")).length === 1, "[role=dialog]");
  assertNoFaults();
});

// The keyboard walk: every control Tab reaches on the screen, pressed in turn (Enter, or Space
// on a box), except those that leave the screen or the program, end or delete something, or
// open a window of the system; a dialog a press opens is closed with Escape.
const LEAVES =
  /^(Remove|Delete|Sign out|End session|Start a new session|Restart|Work on this|Start studying|Study the course|Continue|Open|Show in|Reveal|help@|Pick|Choose|Change|Link|Unlink|Add|Make a code folder|Check for updates|Download|Export|Import|Skip to content|Show tips again|\/)|folder|Back Esc/i;
const WALK_LIMIT = 28;
// Which screen is shown, and whether a dialog is open over it.
const SCREEN = `return [window.__focus.modal() !== null, [...document.querySelectorAll(".win > .app .screen, .win > .app .strip .seg .on")].map((e) => e.className + e.textContent).join(" "), document.querySelector(".win > .app h1")?.textContent ?? ""].join("|")`;
const walked = [];

async function walk(screen, reopen, { until: stillThere = null } = {}) {
  const pressedKeys = new Set();
  let pressed = 0;
  const names = [];
  let samples = 0;
  let falls = 0;
  let settledOnce = false;
  const tally = async () => {
    const taken = await notesTaken();
    samples += taken.length;
    falls += taken.filter((entry) => entry === "<body>").length;
    return taken;
  };
  await notesTaken();
  for (let step = 0; step < WALK_LIMIT; step++) {
    if (stillThere && !(await stillThere())) break;
    const next = await js(
      `const seen = new Set(arguments[0]), leaves = new RegExp(arguments[1], "i"), count = new Map();
      for (const e of window.__focus.stops()) {
        const name = window.__focus.label(e), n = (count.get(name) ?? 0) + 1;
        count.set(name, n);
        const key = e.tagName + "|" + name + "|" + n;
        if (seen.has(key)) continue;
        const field = e.matches("input:not([type=checkbox]):not([type=radio]), textarea, select, [contenteditable=true]");
        const skip = e.matches("a[href]") || leaves.test(name) || name === "";
        return { element: e, key, name, field, skip, box: e.matches("input[type=checkbox], input[type=radio], [role=checkbox], [role=switch]") };
      }
      return null;`,
      [...pressedKeys],
      LEAVES.source,
    );
    if (!next) {
      // Nothing left to press: once more when the page has settled (a step still on its way).
      if (settledOnce) break;
      settledOnce = true;
      await pageSettled(driver, { quietMs: 500, limit: 60000 });
      continue;
    }
    settledOnce = false;
    pressedKeys.add(next.key);
    if (next.skip) continue;
    await js(`arguments[0].focus()`, next.element);
    if (next.field) {
      // A field is visited, and left with Tab.
      await keys("\uE004");
      await moreNotes(2);
      continue;
    }
    const before = await js(SCREEN);
    await keys(next.box ? SPACE : ENTER);
    pressed++;
    names.push(next.name);
    await moreNotes(3);
    // A dialog the press opened is closed again; a press that went elsewhere is undone by coming back.
    if ((await js(`return window.__focus.modal() !== null`)) && !before.startsWith("true")) {
      await keys(ESCAPE);
      await until(async () => (await js(`return window.__focus.modal() === null`)) || (await js(`return document.querySelector(".leave-question") !== null`)), "the dialog closed").catch(() => {});
      if (await js(`return document.querySelector(".leave-question") !== null`)) {
        await focusOn("Finish later", ".leave-question").catch(() => focusOn("Leave", ".leave-question"));
        await keys(ENTER);
      }
      await moreNotes(3);
    }
    const now = await js(SCREEN);
    if (!stillThere && now.split("|").slice(1).join("|") !== before.split("|").slice(1).join("|") && !now.startsWith("true")) {
      await tally();
      await reopen();
    }
  }
  await moreNotes(5);
  const taken = await tally();
  walked.push({ screen, pressed, samples, falls });
  console.log(`${screen}: ${pressed} pressed (${names.join(", ")}), ${samples} samples, ${falls} falls`);
  return taken;
}

test("a keyboard walk of every screen: no note of the focus on the page", async () => {
  await windowSize(1024, 680);
  const screens = [
    ["Home", { name: "home", courseId: course.id }, ".home-board .page-name"],
    ["Course", { name: "course", courseId: course.id }, ".course-screen .unit-card"],
    ["Study board", { name: "board", courseId: course.id }, ".study-board"],
    ["Assignment · Plan", { name: "assignment", courseId: course.id, assignmentId: hw1.id, tab: "plan" }, ".ms-card .board-title"],
    ["Assignment · Files", { name: "assignment", courseId: course.id, assignmentId: hw1.id, tab: "files" }, ".assignment-screen .list-row"],
    ["Flashcards", { name: "cards" }, ".flashcards-screen .card-stage"],
    ["Session", { name: "session", courseId: course.id, sessionId }, ".session-screen .ask-field"],
    ["Library", { name: "library" }, ".library-course"],
    ["Lessons", { name: "lesson", courseId: course.id }, ".lesson-screen, .lessons"],
    ["Settings", { name: "settings", tab: "general" }, ".settings-section"],
  ];
  for (const [name, route, ready] of screens) {
    if (name === "Session") {
      // A session of its own for the walk (a press elsewhere may have begun another).
      route.sessionId = (await command("start_session", { courseId: course.id, assignmentId: null, track: "course" })).id;
      await command("session_step", { sessionId: route.sessionId, request: "Go on", claim: false, review: false, typed: true, photos: [] });
    }
    const reopen = () => openRoute(route, ready);
    await reopen();
    await walk(name, reopen);
    if (name === "Session") {
      // The session's tools: the maths panel open, walked the same way.
      await reopen();
      await focusOn("Math");
      await keys(ENTER);
      await until(() => js(`return document.querySelector(".maths-panel") !== null`), "the maths tools");
      await screenshot("focus-walk-session-tools-1024.png");
      await walk("Session · maths tools", reopen, { until: () => js(`return document.querySelector(".maths-panel") !== null`) });
    }
  }

  // The setup takeover, opened from Home on the assignment not set up yet.
  const home = { name: "home", courseId: course.id };
  const openSetup = async () => {
    await openRoute(home, ".home-board .page-name");
    await showPage("hw2");
    const start = await until(() => js(`return [...document.querySelectorAll(".home-board button")].find((b) => ["Set up", "Finish setup"].includes(window.__focus.label(b))) ?? null`), "Set up or Finish setup");
    await js(`arguments[0].focus()`, start);
    await keys(ENTER);
    await until(() => js(`return document.querySelector(".takeover") !== null`), "the setup takeover");
  };
  await openSetup();
  await walk("Setup takeover", openSetup, { until: () => js(`return document.querySelector(".takeover") !== null`) });

  // Signed out: the sign-in screen.
  await openRoute({ name: "settings", tab: "account" }, ".settings-section");
  await focusOn("Sign out");
  await keys(ENTER);
  await until(() => js(`return document.querySelector(".signin") !== null`), "the sign-in screen");
  await arrived();
  await screenshot("focus-walk-signin-1024.png");
  const address = await until(() => js(`return document.querySelector(".signin input")`), "the e-mail field");
  await address.sendKeys(email);
  const signIn = async () => {
    await driver.get(PAGE.replace("e2e.html", "index.html"));
    await until(() => js(`return document.querySelector(".signin input")`), "the sign-in screen");
    await arrived();
  };
  await walk("Sign-in", signIn, { until: () => js(`return document.querySelector(".signin") !== null`) });

  const table = ["| screen | controls pressed | samples | falls |", "|---|---:|---:|---:|", ...walked.map((row) => `| ${row.screen} | ${row.pressed} | ${row.samples} | ${row.falls} |`)].join("\n");
  console.log(`The keyboard walk at 1024 × 680:\n${table}`);
  writeFileSync(join(process.env.ARDEL_ARTIFACTS, "focus-walk.md"), `${table}\n`);
  assert.deepEqual(walked.filter((row) => row.falls > 0), [], table);
  assert.ok(walked.every((row) => row.samples > 0), table);
});

test("the screens at 1280 × 800", async () => {
  await command("account_verify", { email, code: "123456" });
  await windowSize(1280, 800);
  await openRoute({ name: "home", courseId: course.id }, ".home-board .page-name");
  await screenshot("focus-walk-home-1280.png");
  await openRoute({ name: "settings", tab: "general" }, ".settings-section");
  await screenshot("focus-walk-settings-1280.png");
});
