// Layouts at their limits in the real program: sixty-one courses (one with a 200-character
// name, some with emoji and right-to-left names, one of forty assignments), every screen at
// 1280 x 800 and at the smallest window, 1024 x 680. On each: nothing scrolls sideways, every
// strip keeps its controls in the window and shortens its title (keeping the full name), the
// deadline pill keeps its countdown, handwriting stays at sizes where it reads, plot numbers
// stay legible, doodles keep clear of content, rows of buttons are even, a button beside a
// kicker sits on its line and no control sticks out of its dialog. Screenshots go to the
// artifacts folder, one per screen and size.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { bridgeCall, pageSettled, programWithStandIn, startArdel } from "./session.mjs";
import { until } from "./desktop.mjs";

const token = "tok-layout-5c2";
const day = (offset) => {
  const at = new Date();
  at.setDate(at.getDate() + offset);
  return `${at.getFullYear()}-${String(at.getMonth() + 1).padStart(2, "0")}-${String(at.getDate()).padStart(2, "0")}`;
};
const longName = `Advanced Topics in Comparative Constitutional Law and the Philosophy of Rights Across Twentieth-Century Democracies with Special Attention to Judicial Review and Minority Protections ${"Seminar".padEnd(200, "s")}`.slice(0, 200);
const syllabus = {
  title: "Comparative Constitutional Law",
  code: "LAW 480",
  term: "Autumn term",
  units: [
    { title: "Judicial review", starts: day(-20), ends: day(20), summary: "Who has the last word.", concepts: ["judicial review", "proportionality"] },
  ],
  assessments: [
    { title: "Problem Set 7: proportionality and the margin of appreciation", kind: "assignment", due: day(2), weight: "10%", units: ["Judicial review"] },
    { title: "Final essay", kind: "project", due: day(40), weight: "40%", units: ["Judicial review"] },
  ],
};
const plot = {
  type: "diagram",
  id: "p1",
  kind: "plot",
  caption: "How the weight of a right falls off",
  plot: { x: [0, 6.283], curves: [{ expr: "sin(x)", label: "sin", color: "now" }], shade: { expr: "sin(x)", from: 0, to: 3.1416, label: "area" }, xLabel: "x", yLabel: "y" },
};
const quiz = {
  type: "quiz",
  id: "q1",
  mode: "check",
  question: "Which court first struck down a statute?",
  choices: [
    { id: "A", text: "The House of Lords" },
    { id: "B", text: "The US Supreme Court" },
  ],
  answer: "B",
  lookAgain: "Think of Marbury v Madison — and what the court said it couldn't do.",
  explanation: "Marbury v Madison, 1803.",
};
const flashcard = (id, front, back) => ({ type: "flashcard", id, front, back });
const script = {
  rules: [
    { method: "authVerify", result: { token } },
    { method: "account", result: { email: "sam@example.org" } },
    { method: "readSyllabus", result: { data: syllabus, notes: [], calls: [] } },
    {
      method: "readAssignment",
      result: { data: { title: "Hw", summary: "Two short questions.", due: null, matches: null, questions: [{ label: "Q1", text: "Why review?", concepts: ["judicial review"] }] }, notes: [], calls: [] },
    },
    {
      method: "directorStep",
      result: {
        move: { action: "explain", concept: "judicial review", say: "A picture, a check and two cards." },
        blocks: [plot, quiz, flashcard("c1", "What is judicial review?", "A court's power to set aside a law."), flashcard("c2", "Who decided Marbury v Madison?", "The US Supreme Court.")],
        calls: [],
      },
    },
  ],
};
const sizes = [
  [1280, 800],
  [1024, 680],
];

let driver;
let folders;
let law;
let sessionId;
let assignment;

const js = (body, ...args) => driver.executeScript(body, ...args);
const call = async (command, args = {}) => {
  const answer = await bridgeCall(driver, command, args);
  assert.ok("result" in answer, `${command}: ${JSON.stringify(answer)}`);
  return answer.result;
};
const openRoute = (route) => driver.get(`ardel://localhost/e2e.html?view=app&route=${encodeURIComponent(JSON.stringify(route))}`);
const screenshot = async (name) => {
  await pageSettled(driver, { quietMs: 300 });
  const [width, height] = await js(`return [innerWidth, innerHeight + 34]`);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), "0", "0", String(width), String(height)]);
};
const resize = async ([width, height]) => {
  await driver.manage().window().setRect({ width, height });
  await until(async () => (await js(`return innerWidth`)) === width, `the window ${width} wide`);
};

// The page's own account of what is out of place, as lines; empty when all is well.
const FAULTS = `
const faults = [];
const W = innerWidth, H = innerHeight;
// What the student can see: laid out, inside the window, not skipped as far from view.
const shown = (e) => {
  const r = e.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && r.bottom > 0 && r.top < innerHeight && e.checkVisibility({ contentVisibilityAuto: true, visibilityProperty: true });
};
const label = (e) => e.tagName.toLowerCase() + "." + String(e.className?.baseVal ?? e.className).trim().split(/\\s+/).join(".") + " “" + (e.textContent ?? "").trim().slice(0, 40) + "”";
const ownText = (e) => [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
const everything = [...document.querySelectorAll("body *")];

for (const e of everything) {
  const s = getComputedStyle(e);
  if ((s.overflowX === "auto" || s.overflowX === "scroll") && e.scrollWidth > e.clientWidth + 1) faults.push("scrolls sideways: " + label(e));
}
if (document.documentElement.scrollWidth > W) faults.push("the page is wider than the window");

const panel = document.querySelector(".maths-panel")?.getBoundingClientRect();
for (const strip of document.querySelectorAll(".strip")) {
  for (const c of strip.children) {
    if (c.classList.contains("spacer") || !shown(c)) continue;
    const r = c.getBoundingClientRect();
    if (r.left < -0.5 || r.right > W + 0.5) faults.push("strip control outside the window: " + label(c));
    if (panel && r.left < panel.right && panel.left < r.right && r.top < panel.bottom && panel.top < r.bottom) faults.push("strip control under the maths panel: " + label(c));
  }
  const who = strip.querySelector(":scope > .who");
  if (who) {
    const lines = Math.round(who.getBoundingClientRect().height / parseFloat(getComputedStyle(who).lineHeight));
    const most = who.closest(".home-board, .course-screen") ? 2 : 1;
    if (lines > most) faults.push("the title takes " + lines + " lines: " + label(who));
    const cut = who.scrollWidth > who.clientWidth + 1 || who.scrollHeight > who.clientHeight + 1;
    if (cut && who.getAttribute("title") !== who.textContent) faults.push("a shortened title without its full name: " + label(who));
  }
}

for (const e of everything) {
  if (!ownText(e) || !shown(e)) continue;
  const s = getComputedStyle(e);
  let size = parseFloat(s.fontSize);
  const svg = e.closest("svg");
  if (svg?.viewBox?.baseVal?.width) size *= svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
  if (/^"?Gochi Hand/.test(s.fontFamily) && size < 17.5) faults.push("handwriting at " + size.toFixed(1) + " px: " + label(e));
  if (e.closest(".plot-ticks") && size < 10.95) faults.push("a plot number at " + size.toFixed(1) + " px: " + label(e));
}

const content = [...document.querySelectorAll(".app > :not(.board-bg):not(.rail) :is(.block, h1, h2, h3, p, button, input, textarea, .list-row, .pill, .chip, .choice-card)")]
  .filter(shown)
  .map((e) => [e, e.getBoundingClientRect()]);
for (const d of document.querySelectorAll(".board-bg .doodle")) {
  if (d.getAttribute("visibility") === "hidden") continue;
  const r = d.getBoundingClientRect();
  const hit = content.find(([, c]) => c.left < r.right && r.left < c.right && c.top < r.bottom && r.top < c.bottom);
  if (hit) faults.push("the doodle " + d.dataset.doodle + " lies behind " + label(hit[0]));
}

for (const row of new Set([...document.querySelectorAll(".btn:not(.icon-only)")].filter(shown).map((b) => b.parentElement))) {
  const s = getComputedStyle(row);
  if (!s.display.includes("flex") || s.flexDirection.startsWith("column")) continue;
  const heights = [...row.children].filter((b) => b.matches(".btn:not(.icon-only)") && shown(b)).map((b) => Math.round(b.getBoundingClientRect().height));
  if (new Set(heights).size > 1) faults.push("buttons of " + heights.join(", ") + " px in one row: " + label(row));
}

const kickers = [...document.querySelectorAll(".block > .block-head > .kicker")].filter(shown);
for (const a of kickers) for (const b of kickers) {
  const ra = a.closest(".block").getBoundingClientRect(), rb = b.closest(".block").getBoundingClientRect();
  if (a !== b && Math.abs(ra.top - rb.top) < 1 && Math.abs(a.getBoundingClientRect().top - b.getBoundingClientRect().top) > 1)
    faults.push("kickers of blocks side by side off one line: " + label(a) + " and " + label(b));
}
for (const k of kickers) {
  const line = k.getBoundingClientRect();
  for (const b of k.parentElement.querySelectorAll(":scope > .btn")) {
    if (!shown(b)) continue;
    const r = b.getBoundingClientRect();
    if (r.top >= line.bottom || r.bottom <= line.top) continue; // wrapped beneath it
    const off = (r.top + r.bottom) / 2 - (line.top + line.bottom) / 2;
    if (Math.abs(off) > 1.5) faults.push("a button " + Math.round(-off) + " px above its kicker: " + label(b));
  }
}
for (const k of kickers) if (k.getBoundingClientRect().height > 1.5 * parseFloat(getComputedStyle(k).lineHeight)) faults.push("a kicker on two lines: " + label(k));

for (const popup of document.querySelectorAll(".popup")) {
  const p = popup.getBoundingClientRect();
  for (const c of popup.querySelectorAll("button, input, select, textarea, .field")) {
    if (!shown(c)) continue;
    const r = c.getBoundingClientRect();
    if (r.left < p.left - 0.5 || r.right > p.right + 0.5) faults.push("a control past its dialog: " + label(c));
  }
}
return [...new Set(faults)];
`;
// Two frames drawn after the last change, so sizes measured on layout have been applied.
const drawn = () => driver.executeAsyncScript(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)))`);
const faultsOf = async () => {
  await pageSettled(driver, { quietMs: 300 });
  await drawn();
  return js(FAULTS);
};

before(async () => {
  const documents = join(process.env.HOME, "Documents");
  const folder = (name, files) => {
    const path = join(documents, name);
    for (const [file, text] of Object.entries(files)) {
      mkdirSync(join(path, file, ".."), { recursive: true });
      writeFileSync(join(path, file), text);
    }
    return path;
  };
  const lawFiles = { "Syllabus.txt": "LAW 480. Judicial review. Problem Set 7 is due soon." };
  // One long line of prose, which wraps in the viewer rather than scrolling sideways.
  const prose = "Read the two judgments side by side and say, in your own words, where the court weighs the right against the aim of the law, and whether the margin it leaves the legislature is wide or narrow.";
  for (let n = 1; n <= 40; n++) lawFiles[`Hw ${n}/brief.txt`] = `Homework ${n}: two short questions. ${prose}`;
  folders = [folder(longName, lawFiles)];
  for (const name of ["📐 Geometry ✏️", "🧪 Chemistry Lab 🔬", "تاريخ الفن الإسلامي", "מבוא לפילוסופיה", "Ελληνική Ιστορία"]) folders.push(folder(name, { "notes.txt": `${name}\n` }));
  for (let n = folders.length + 1; n <= 61; n++) folders.push(folder(`COURSE ${String(n).padStart(3, "0")} Elective ${n}`, { "notes.txt": "Notes.\n" }));

  driver = await startArdel(programWithStandIn(script));
  await resize(sizes[0]);
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

test("the sign-in screen and the first start: a still grain over the glows, and doodles clear of the welcome", async () => {
  const found = [];
  for (const size of sizes) {
    await resize(size);
    await driver.navigate().refresh();
    await until(async () => (await js(`return document.querySelector(".signin h1")?.textContent ?? null`)) !== null, "the sign-in screen");
    const background = await js(`return getComputedStyle(document.querySelector(".win")).backgroundImage`);
    if (!background.startsWith('url("data:image/svg+xml')) found.push(`sign-in at ${size[0]}: the glows have no grain over them`);
    await screenshot(`layout-signin-${size[0]}.png`);
    for (const fault of await faultsOf()) found.push(`sign-in at ${size[0]}: ${fault}`);
  }
  // Signed in whatever was found, so that the screens after this one are walked all the same.
  await call("account_verify", { email: "sam@example.org", code: "123456" });
  for (const size of sizes) {
    await resize(size);
    await driver.navigate().refresh();
    await until(async () => (await js(`return document.querySelector(".board-display")?.textContent ?? null`)) === "Hi, I’m your ardel.", "the first start");
    await screenshot(`layout-first-start-${size[0]}.png`);
    for (const fault of await faultsOf()) found.push(`first start at ${size[0]}: ${fault}`);
  }
  assert.deepEqual(found, []);
});

test("sixty-one courses are imported, and the long one is read", async () => {
  for (const path of folders) await call("import_course", { folder: path });
  const courses = await call("list_courses");
  assert.equal(courses.length, 61);
  law = courses.find((c) => c.name === longName);
  assert.ok(law, "the course of the long name");
  await call("read_course", { courseId: law.id, force: false });
  [assignment] = await call("list_assignments", { courseId: law.id });
  assert.equal((await call("list_assignments", { courseId: law.id })).length, 40);
  const session = await call("start_session", { courseId: law.id, assignmentId: null, track: "course" });
  sessionId = session.id;
  await call("session_step", { sessionId, request: "Show me", claim: false, review: false, typed: true, photos: [] });
});

const screens = () => [
  ["home", { name: "home", courseId: law.id }, ".home-board .page-name"],
  ["home-all", { name: "home" }, ".home-board .page-name"],
  ["board", { name: "board", courseId: law.id }, ".study-board .deadline-pill"],
  ["course", { name: "course", courseId: law.id }, ".course-screen .unit-card"],
  ["plan", { name: "assignment", courseId: law.id, assignmentId: assignment.id }, ".assignment-screen .block"],
  ["files", { name: "assignment", courseId: law.id, assignmentId: assignment.id, tab: "files" }, ".assignment-screen .list-row"],
  ["session", { name: "session", courseId: law.id, sessionId }, ".session-screen .board-block.is-quiz"],
  ["cards", { name: "cards" }, ".card-stage"],
  ["library", { name: "library" }, ".library-course"],
  ["settings", { name: "settings", tab: "general" }, ".settings-section"],
];

for (const size of sizes) {
  test(`every screen at ${size[0]} × ${size[1]} keeps its controls in view, its titles shortened, its doodles clear`, async () => {
    await resize(size);
    const found = [];
    for (const [name, route, ready] of screens()) {
      await openRoute(route);
      await until(async () => js(`return document.querySelector(arguments[0]) !== null`, ready), `the ${name} screen`);
      // The rail's course items: all sixty-one.
      await until(async () => (await js(`return document.querySelectorAll("nav.rail .rail-item.course").length`)) === 61, "the courses in the rail");
      if (name === "session") {
        // A wrong answer brings the quiz's Look again line, in handwriting.
        await js(`[...document.querySelectorAll(".is-quiz [role=radio], .is-quiz .quiz-choice")].find((b) => b.textContent.includes("House of Lords"))?.click()`);
        await js(`[...document.querySelectorAll(".is-quiz button")].find((b) => b.textContent.trim() === "Check")?.click()`);
        await until(async () => js(`return document.querySelector(".look-again") !== null`), "the quiz's Look again");
      }
      if (name === "settings") {
        await js(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Show licences").click()`);
        await until(async () => (await js(`return document.querySelectorAll(".licence-row").length`)) > 20, "the licence rows");
      }
      if (name === "session") {
        // After Check the focus is on the choices left, never on the page.
        const focused = await js(`return document.activeElement?.matches(".is-quiz [role=radio]") ?? false`);
        if (!focused) found.push("session: the focus left the quiz after Check");
      }
      await screenshot(`layout-${name}-${size[0]}.png`);
      for (const fault of await faultsOf()) found.push(`${name}: ${fault}`);

      if (name === "course") {
        // The deadline editor keeps its fields and buttons inside its panel.
        await js(`document.querySelector(".course-screen button[aria-label=Edit]").click()`);
        await until(async () => js(`return document.querySelector("[role=dialog] .deadline-grid") !== null`), "the deadline editor");
        await screenshot(`layout-course-edit-${size[0]}.png`);
        for (const fault of await faultsOf()) found.push(`deadline editor: ${fault}`);
        if (size === sizes[1]) await assertAccessible(driver, "the deadline editor");
        await js(`[...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === "Cancel").click()`);
        await until(async () => js(`return document.querySelector("[role=dialog]") === null`), "the editor closed");
      }
      if (name === "files") {
        // The viewer has the room to read in; its prose wraps (a sideways scroll is a fault above).
        const width = await js(`return document.querySelector(".files-cols > .viewer-col").getBoundingClientRect().width`);
        if (width < 560) found.push(`files: the viewer is ${Math.round(width)} px wide`);
        const wraps = await js(`return document.querySelector(".code-well")?.classList.contains("is-prose") ?? null`);
        if (wraps !== true) found.push(`files: the brief's prose does not wrap (${wraps})`);
      }

      if (name === "board") {
        const pill = await js(`const pill = document.querySelector(".deadline-pill"), count = pill.querySelector(".pill-count");
          const p = pill.getBoundingClientRect(), c = count.getBoundingClientRect();
          return { count: count.textContent, whole: count.scrollWidth <= count.clientWidth && c.right <= p.right, text: pill.textContent }`);
        assert.equal(pill.count, " · in 2 days", pill.text);
        assert.ok(pill.whole, `the countdown is cut: ${pill.text}`);
        const who = await js(`const h = document.querySelector(".strip .who"); return [h.title, h.textContent, h.scrollWidth > h.clientWidth]`);
        assert.deepEqual(who, [longName, longName, true], "the long name is shortened with its full name kept");
      }
      if (name === "settings") {
        // Each licence's name keeps to one line unless it is wider than the whole row.
        const squeezed = await js(`return [...document.querySelectorAll(".licence-row")].filter((row) => {
            const name = row.querySelector(".licence-name");
            const range = document.createRange(); range.selectNodeContents(name);
            return range.getClientRects().length > 1 && range.getBoundingClientRect().width < row.clientWidth - 16;
          }).map((row) => row.querySelector(".licence-name").textContent)`);
        assert.deepEqual(squeezed, [], "licence names wrapped beside their licence");
      }
      if (name === "session") {
        // The maths tools: the session's own controls stay visible, the question field and the keypad whole.
        await js(`document.querySelector("button[aria-label=Math]").click()`);
        await until(async () => js(`return document.querySelector(".maths-panel") !== null`), "the maths tools");
        await js(`[...document.querySelectorAll(".maths-head .seg button")].find((b) => b.textContent === "Graph").click()`);
        await until(async () => js(`return document.querySelectorAll(".maths-panel .plot-ticks text").length > 0`), "the graph");
        await screenshot(`layout-session-graph-${size[0]}.png`);
        for (const fault of await faultsOf()) found.push(`session graph: ${fault}`);
        await js(`[...document.querySelectorAll(".maths-head .seg button")].find((b) => b.textContent === "Scientific").click()`);
        await until(async () => js(`return document.querySelectorAll(".calc-keys .key").length === 40`), "the calculator");
        await screenshot(`layout-session-calculator-${size[0]}.png`);
        for (const fault of await faultsOf()) found.push(`session calculator: ${fault}`);
        const panel = await js(`const panel = document.querySelector(".maths-panel").getBoundingClientRect();
          const meets = (r) => r.left < panel.right && panel.left < r.right && r.top < panel.bottom && panel.top < r.bottom;
          const field = document.querySelector(".session-tray .ask-field").getBoundingClientRect();
          const keys = [...document.querySelectorAll(".calc-keys .key")].map((k) => k.getBoundingClientRect());
          return {
            controls: [...document.querySelectorAll(".session-timer, .strip .btn")].filter((e) => meets(e.getBoundingClientRect())).map((e) => e.textContent),
            field: meets(field),
            keys: keys.every((k) => k.bottom <= Math.min(panel.bottom, innerHeight) && k.top >= panel.top),
          }`);
        assert.deepEqual(panel, { controls: [], field: false, keys: true }, `the maths tools at ${size[0]}`);
      }
    }
    assert.deepEqual(found, [], `at ${size[0]} × ${size[1]}`);
  });
}

test("destructive actions in the danger colour, and the flashcard in the middle of its stage", async () => {
  await resize(sizes[1]);
  await openRoute({ name: "cards" });
  await until(async () => js(`return document.querySelector(".card-stage") !== null`), "a due card");
  const offset = await js(`const stage = document.querySelector(".card-stage").getBoundingClientRect(), room = document.querySelector(".flashcards-centre").getBoundingClientRect();
    return Math.abs((stage.top + stage.bottom) / 2 - (room.top + room.bottom) / 2)`);
  assert.ok(offset < 2, `the card sits ${offset} px off the middle`);
  await openRoute({ name: "library" });
  const remove = await until(async () => js(`return [...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") ?? "").startsWith("Remove ")) ?? null`), "a Remove button");
  await remove.click();
  const colours = await until(async () => js(`const b = [...document.querySelectorAll("[role=dialog] button")].find((e) => e.textContent.trim() === "Remove course");
      const root = getComputedStyle(document.documentElement);
      const probe = document.createElement("i"); document.body.append(probe);
      const colour = (v) => { probe.style.color = root.getPropertyValue(v); return getComputedStyle(probe).color; };
      const seen = b && { fill: getComputedStyle(b).backgroundColor, danger: colour("--danger-fill"), accent: colour("--accent-fill") };
      probe.remove(); return seen;`), "the removal confirmation");
  assert.equal(colours.fill, colours.danger, JSON.stringify(colours));
  assert.notEqual(colours.fill, colours.accent);
  await screenshot("layout-library-remove-1024.png");
});

test("axe finds nothing to fix with sixty-one courses", async () => {
  await resize(sizes[0]);
  for (const [name, route, ready] of screens().filter(([name]) => ["home", "board", "settings"].includes(name))) {
    await openRoute(route);
    await until(async () => js(`return document.querySelector(arguments[0]) !== null`, ready), `the ${name} screen`);
    await assertAccessible(driver, `${name} with sixty-one courses`);
  }
});
