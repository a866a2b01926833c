// Where the keyboard's focus is while a pressed button waits and after it is done, in the real
// program at 1024 × 680 with the scripted stand-in answering slowly: the page itself notes the
// focused element every 100 ms during and after each action, and none of those notes may be
// the page's body. After Check my work the focused note is inside the window. Screenshots
// are kept under the artifacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, appTookOver, bridgeCall, pageSettled, programWithStandIn, startArdel } from "./session.mjs";
import { dragOnto, geometry, until, windowsNamed, xdotool } from "./desktop.mjs";

const call = { providerId: "ardel", model: "m", mode: "text", inputTokens: 1, outputTokens: 2, cacheReadTokens: 0, cacheWriteTokens: 0, costUsd: null, latencyMs: 3, ok: true, error: null };
const folder = join(process.env.HOME, "Documents", "MATH 201 Calculus");
const syllabus = {
  title: "Calculus",
  code: "MATH 201",
  term: "",
  units: [{ title: "Derivatives", starts: "", ends: "", summary: "Slopes.", concepts: ["chain rule"] }],
  assessments: [{ title: "hw1", kind: "assignment", due: "", weight: "10%", units: ["Derivatives"] }],
};
const milestones = [
  { title: "Write slope()", doneWhen: "It runs", kind: "build" },
  { title: "Write area()", doneWhen: "It sums", kind: "build" },
];
const notes = [{ file: "hw1/code/slope.py", line: 2, kind: "fix", text: "A step of 1e-6 loses digits here." }];
const script = {
  rules: [
    { method: "authVerify", result: { token: "tok-focus" } },
    { method: "account", result: { email: "sam@example.org" } },
    { method: "setupQuestions", result: { data: { questions: [], known: [] }, calls: [call] } },
    { method: "planAssignment", result: { plan: { milestones, scope: { summary: "You write slope() and area()." } }, calls: [call] } },
    // Slow enough for the page to note the focus a good many times while each waits.
    { method: "readSyllabus", delayMs: 2500, result: { data: syllabus, notes: [], calls: [call] } },
    { method: "readAssignment", delayMs: 500, result: { data: { title: "hw1", summary: "Two functions.", due: null, matches: "hw1", questions: [] }, notes: [], calls: [call] } },
    { method: "tidyNotebook", delayMs: 1500, result: { calls: [call], data: { notebook: "- Sam writes tests first." } } },
    // The first check finds nothing; the second, of a changed file, one note.
    { method: "reviewWork", times: 1, delayMs: 1500, result: { review: { notes: [], evidence: { status: "pass" } }, calls: [call] } },
    { method: "reviewWork", delayMs: 1500, result: { review: { notes, evidence: { status: "pass" } }, calls: [call] } },
  ],
};

let driver;
let windowId;
let courseId;
let assignmentId;
let codeFolder;
before(async () => {
  mkdirSync(join(folder, "hw1"), { recursive: true });
  writeFileSync(join(folder, "Syllabus.txt"), "MATH 201 Calculus. Units: derivatives. hw1 due soon.");
  writeFileSync(join(folder, "hw1", "brief.txt"), "Q1. Write slope(f, x). Q2. Write area(f, a, b).");
  driver = await startArdel(programWithStandIn(script));
  windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  await call_("account_verify", { email: "sam@example.org", code: "1" });
  courseId = (await call_("import_course", { folder })).course.id;
  assignmentId = (await call_("list_assignments", { courseId })).find((a) => a.name === "hw1").id;
  await call_("start_assignment_setup", { assignmentId, fresh: false });
  await call_("plan_assignment", { assignmentId });
  codeFolder = await call_("make_code_folder", { assignmentId, name: null });
  writeFileSync(join(codeFolder, "slope.py"), "def slope(f, x):\n    return (f(x + 1e-6) - f(x)) / 1e-6\n");
  xdotool("windowsize", windowId, "1024", "680");
  await until(async () => (await run("return [innerWidth, innerHeight].join('x')")) === "1024x680", "a window of 1024 x 680");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const run = (body, ...args) => driver.executeScript(body, ...args);
async function call_(command, args) {
  const answer = await bridgeCall(driver, command, args);
  assert.ok("result" in answer, `${command}: ${JSON.stringify(answer)}`);
  return answer.result;
}
const texts = (css) => run(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const openRoute = (route) => driver.get(`ardel://localhost/e2e.html?view=app&route=${encodeURIComponent(JSON.stringify(route))}`);
const screenshot = async (name) => {
  await pageSettled(driver, { quietMs: 300, limit: 60000 });
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), String(x), String(y), String(width), String(height)]);
};
const focused = () =>
  run(`const e = document.activeElement;
    return e ? (e.getAttribute("aria-label") || e.textContent.trim()).slice(0, 60) : null;`);

// The page's own record of the focus, one note every 100 ms: whether it is the body, and what it is.
const START = `
clearInterval(window.__focusNotes?.timer);
const notes = [];
const note = () => {
  const e = document.activeElement;
  const body = e === null || e === document.body || !e.isConnected;
  notes.push(body ? "<body>" : e.tagName.toLowerCase() + " " + (e.getAttribute("aria-label") || e.textContent.trim()).slice(0, 40));
};
window.__focusNotes = { notes, timer: setInterval(note, 100) };
note();`;
const noted = () => run(`return window.__focusNotes.notes.length`);

/** The button whose text is `name`, once it is shown and enabled. */
const button = (name) =>
  until(async () => {
    for (const found of await driver.findElements(By.xpath(`//button[normalize-space(.)=${JSON.stringify(name)}]`)))
      if ((await found.isDisplayed()) && (await found.isEnabled())) return found;
    return null;
  }, `the button "${name}"`);
const ENTER = "\uE007";
/** Presses a button from the keyboard: the focus on it, then Enter. */
const press = async (name) => {
  await run(`arguments[0].focus()`, await button(name));
  await driver.actions().sendKeys(ENTER).perform();
};

/**
 * Presses the button `name` from the keyboard, as a student would, while the
 * page notes the focus; once `done` holds, ten notes more are taken. Fails when any note is
 * the body; gives the notes.
 */
async function pressAndWatch(name, done) {
  await run(`arguments[0].focus()`, await button(name));
  await run(START);
  await driver.actions().sendKeys(ENTER).perform();
  await until(done, `${name} done`).catch(async (error) => {
    throw new Error(`${error.message}; toast: ${await texts(".toast")}; focus: ${await focused()}`);
  });
  const after = (await noted()) + 10;
  await until(async () => (await noted()) >= after, "ten notes of the focus after it");
  const notes = await run(`clearInterval(window.__focusNotes.timer); return window.__focusNotes.notes`);
  const lost = notes.filter((entry) => entry === "<body>").length;
  assert.equal(lost, 0, `${name}: the focus was on the page's body in ${lost} of ${notes.length} notes: ${notes.join(" | ")}`);
  return notes;
}

test("reading the course keeps the focus on its button, then on what comes next", async () => {
  await openRoute({ name: "course", courseId });
  await until(async () => (await texts(".course-screen h1")).length > 0, "the Course screen");
  const reading = await pressAndWatch("Read my course", async () => (await texts(".read-prompt")).length === 0 && (await texts(".course-units")).length > 0);
  assert.ok(reading.filter((entry) => entry.includes("Reading…")).length >= 5, `too few notes while it read: ${reading.join(" | ")}`);
  await screenshot("focus-read.png");

  const again = await pressAndWatch(
    "Read again",
    async () => (await texts(".course-screen .strip button[aria-busy]")).length === 0 && (await texts(".course-screen .strip .btn")).includes("Read again"),
  );
  assert.ok(again.some((entry) => entry.includes("Reading…")), `no note while it read again: ${again.join(" | ")}`);
  assert.equal(await focused(), "Read again");
});

test("the plan's buttons and the work panels hand the focus on, and what gets it is in view", async () => {
  await openRoute({ name: "assignment", courseId, assignmentId, tab: "plan" });
  const cardTitle = async () => (await texts(".ms-card .board-title"))[0];
  await until(async () => (await cardTitle()) === "Write slope()", "the plan's card");
  const notesArea = await until(() => driver.findElement(By.id(`personal-notes-${assignmentId}`)), "the notes");
  await until(() => notesArea.isEnabled(), "the notes loaded");
  await notesArea.sendKeys("Ask about the chain rule.");
  await pressAndWatch("Save notes", async () => (await texts(".personal-notes .caption"))[0] === "Saved");
  assert.equal(await run(`return document.activeElement.id`), `personal-notes-${assignmentId}`);

  // The current milestone done: the card shows the next one, and the course notes are tidied.
  await pressAndWatch("Mark done", async () => (await cardTitle()) === "Write area()" && (await texts(".plan-busy")).length === 0);
  assert.equal(await focused(), "Write area()");
  await run(`[...document.querySelectorAll(".ms-list .ms-row")].find((row) => row.textContent.includes("Write slope()")).focus()`);
  await driver.actions().sendKeys(ENTER).perform();
  await until(async () => (await cardTitle()) === "Write slope()", "the done milestone on the card");
  await pressAndWatch("Not done yet", async () => (await texts(".ms-card .btn")).includes("Mark done"));
  assert.equal(await focused(), "Write slope()");

  const toast = async () => (await texts(".toast")).join(" ");
  await pressAndWatch("Check my work", async () => (await toast()).includes("Nothing to flag right now"));
  assert.equal(await focused(), "Check my work");
  await until(async () => (await texts(".toast")).length === 0, "the toast gone");
  // A changed file is what a check reads again.
  writeFileSync(join(codeFolder, "slope.py"), "def slope(f, x):\n    return (f(x + 1e-6) - f(x)) / 1e-6\n\nprint(slope(abs, 1))\n");
  await pressAndWatch("Check my work", async () => (await toast()).includes("1 note on your work"));
  const seen = await until(
    () =>
      run(`const e = document.activeElement;
        if (!e.classList.contains("work-note-place")) return null;
        const r = e.getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth ? e.textContent : null;`),
    "the focused note inside the window",
  );
  assert.equal(seen, "slope.py:2");
  await screenshot("focus-check-note.png");
});

test("the add dialog's Back and Create folder hand the focus on", async () => {
  const downloads = join(process.env.HOME, "Downloads");
  mkdirSync(downloads, { recursive: true });
  const files = ["Lab 2 handout.txt", "data.csv", "notes.md"].map((name) => join(downloads, name));
  for (const file of files) writeFileSync(file, `${file}\n`);
  // Ardel makes the class folders; the program's own page takes files dropped on the window.
  await run(`localStorage.setItem("ardel.prefs", JSON.stringify({ ...JSON.parse(localStorage.getItem("ardel.prefs") ?? "{}"), folders: "ardel" }))`);
  await driver.get("ardel://localhost/index.html");
  await appTookOver(driver);
  await until(async () => (await texts(".screen h1")).length > 0, "a screen");
  await dragOnto(windowId, files);
  const heading = (text) => until(async () => (await texts(".takeover h1")).includes(text), `the heading "${text}"`);
  await heading("Which class is this for?");
  const card = await until(
    async () => (await driver.findElements(By.xpath('//button[contains(@class,"class-card")][contains(., "A new class")]')))[0],
    "the new class card",
  );
  await card.click();
  await press("Set up a new class");
  await heading("What’s the new class called?");
  await driver.findElement(By.id("intake-class-name")).sendKeys("Physics Lab");

  await pressAndWatch("Back", () => heading("Which class is this for?"));
  assert.match(await focused(), /^A new class/);
  await screenshot("focus-dialog-back.png");

  await press("Set up a new class");
  await heading("What’s the new class called?");
  await press("Continue");
  await heading("Got the syllabus for it?");
  await press("Add it later");
  await heading("What’s the assignment called?");
  await pressAndWatch("Create folder · copy 3 files", () => heading("All set. Now let’s plan it."));
  assert.equal(await focused(), "Start the questions");
  await screenshot("focus-dialog-done.png");
});
