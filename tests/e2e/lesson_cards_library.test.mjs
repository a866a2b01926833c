// The Lesson, Flashcards and Library screens in the real program, with the scripted stand-in as
// its AI component: a mini-lesson made and opened, three due cards reviewed, and a course
// removed from the Library while its folder stays on disk. The window is at its smallest
// size (1024 x 680), so the screenshots under the artifacts folder show what could be cut off.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { geometry, pause, until, windowsNamed, xdotool } from "./desktop.mjs";

const token = "tok-lessons-7a1d";
const flashcard = (id, front, back) => ({ type: "flashcard", id, front, back });
const lessonDocument = {
  id: "the-writer-s-own-id",
  title: "Limits far out",
  part: { n: 1, of: 2 },
  blocks: [
    { type: "explanation", id: "e1", title: "Divide by the top power", body: "For $\\frac{3x^2+1}{x^2-5}$, divide every term by $x^2$:\n\n$$\\lim_{x\\to\\infty} \\frac{3 + 1/x^2}{1 - 5/x^2} = 3$$" },
    {
      type: "quiz",
      id: "q1",
      mode: "check",
      question: "What is $\\lim_{x\\to\\infty} \\frac{1}{x}$?",
      choices: [
        { id: "A", text: "0" },
        { id: "B", text: "1" },
        { id: "C", text: "It does not exist" },
      ],
      answer: "A",
      lookAgain: "Try $x = 1000$, then $x = 1000000$.",
      explanation: "As $x$ grows, $\\frac{1}{x}$ shrinks toward 0.",
    },
    flashcard("f1", "What do you divide by for a limit at infinity of a rational function?", "The highest power of $x$ in the denominator."),
  ],
};
const script = {
  rules: [
    { method: "authVerify", result: { token } },
    { method: "account", params: { token }, result: { email: "sam@example.org" } },
    { method: "generateLesson", result: { lesson: lessonDocument, notes: ["I kept the worked example away from your problem set's numbers."], calls: [] } },
    {
      method: "directorStep",
      result: {
        move: { action: "explain", concept: "cells", say: "Three cards to keep." },
        blocks: [
          flashcard("c1", "What is the unit of life?", "The cell."),
          flashcard("c2", "What does the cell membrane do?", "It controls what enters and leaves the cell."),
          flashcard("c3", "Where is a cell's DNA kept?", "In the nucleus."),
        ],
        calls: [],
      },
    },
  ],
};

let driver;
let windowId;
let biology;
let calculus;
const biologyFolder = join(process.env.HOME, "Documents", "BIO 101 Biology");
const calculusFolder = join(process.env.HOME, "Documents", "MATH 201 Calculus");

const call = async (command, args = {}) => {
  const answer = await bridgeCall(driver, command, args);
  assert.ok("result" in answer, `${command}: ${JSON.stringify(answer)}`);
  return answer.result;
};
const texts = (css) => driver.executeScript(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const text = async (css) => (await texts(css))[0];
const click = async (css) => (await driver.findElement(By.css(css))).click();
const clickButton = async (name, within = "body") => {
  const found = await until(
    () => driver.executeScript(`return [...document.querySelectorAll(arguments[0] + " button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === arguments[1] && !b.disabled) ?? null`, within, name),
    `the button ${name}`,
  );
  // Blocks far from the view are not laid out (content-visibility), so the button is brought into view first.
  await driver.executeScript(`arguments[0].scrollIntoView({ block: "center" })`, found);
  await found.click();
};
const screenshot = async (name) => {
  await pause(400);
  const file = join(process.env.ARDEL_ARTIFACTS, name);
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), String(width), String(height)]);
};

before(async () => {
  for (const [folder, files] of [
    [biologyFolder, { "syllabus.txt": "BIO 101: cells, membranes, DNA.\n", "lab 1.txt": "Look at onion cells.\n" }],
    [calculusFolder, { "syllabus.txt": "MATH 201: limits, derivatives, integrals.\n" }],
  ]) {
    mkdirSync(folder, { recursive: true });
    for (const [name, content] of Object.entries(files)) writeFileSync(join(folder, name), content);
  }
  driver = await startArdel(programWithStandIn(script));
  windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
  xdotool("windowsize", windowId, "1024", "680");
  await until(() => {
    const { width, height } = geometry(windowId);
    return width === 1024 && height === 680;
  }, "the smallest window");
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  await call("account_verify", { email: "sam@example.org", code: "123456" });
  ({ course: biology } = await call("import_course", { folder: biologyFolder }));
  ({ course: calculus } = await call("import_course", { folder: calculusFolder }));
  // More folders than the Library's column holds, so its list scrolls.
  for (const name of ["HIST 110 World History", "CHEM 120 Chemistry", "PHYS 130 Physics", "ECON 140 Economics", "PSYC 150 Psychology"]) {
    const folder = join(process.env.HOME, "Documents", name);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "notes.txt"), `${name}\n`);
    await call("import_course", { folder });
  }
  const session = await call("start_session", { courseId: biology.id, assignmentId: null, track: "course" });
  await call("session_step", { sessionId: session.id, request: "Make me cards on cells", claim: false, review: false, typed: true, photos: [] });
  assert.equal(await call("due_count", { courseId: null }), 3);
  await driver.navigate().refresh();
  await until(async () => (await texts("nav.rail .rail-item.course")).length === 7, "the courses in the rail");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

// The whole app at a route, on the end-to-end page, for places no screen leads to (the sample lesson).
const openRoute = (route) => driver.get(`ardel://localhost/e2e.html?view=app&route=${encodeURIComponent(JSON.stringify(route))}`);

test("a mini-lesson made through the Study board's dialog opens by the id the system answered, and another can be asked for from it", async () => {
  await click(`nav.rail button[aria-label$=", ${calculus.name}"]`);
  // Home's first coach-mark tip may lie over the tabs; the tab is pressed as the keyboard would.
  const study = await until(() => driver.executeScript(`return [...document.querySelectorAll(".strip .seg button")].find((b) => b.textContent === "Study") ?? null`), "the Study tab");
  await driver.executeScript(`arguments[0].click()`, study);
  await clickButton("Mini-lesson", ".tray");
  await until(async () => (await text('[role="dialog"] .heading')) === "Make a mini-lesson", "the mini-lesson dialog");
  await driver.switchTo().activeElement().sendKeys("limits at infinity");
  await clickButton("Make lesson", '[role="dialog"]');

  await until(async () => (await text(".lesson-screen h1")) === "Limits far out", "the new lesson");
  const [made] = await call("list_lessons", { courseId: calculus.id });
  assert.notEqual(made.id, lessonDocument.id, "the lesson kept the writer's own id");
  assert.equal((await call("get_lesson", { id: made.id })).title, "Limits far out");
  assert.deepEqual(await texts(".lesson-screen .strip .pill"), ["Part 1 of 2", "“limits at infinity” · just now"]);
  assert.deepEqual((await texts(".lesson-notes li")).map((note) => note.trim()), made.notes);
  assert.equal((await texts(".lesson-board .board-block")).length, 3);

  await clickButton("A0", ".lesson-board");
  await clickButton("Check", ".lesson-board");
  await clickButton("Show answer", ".lesson-board");
  await until(async () => (await text(".lesson-screen .strip .caption")) === "2 things you did · saved once the ardel can learn from them", "the count of what was done");
  await screenshot("lesson.png");
  await assertAccessible(driver, "the Lesson screen");

  await clickButton("Another mini-lesson", ".tray");
  await until(async () => (await text('[role="dialog"] .heading')) === "Make a mini-lesson", "the dialog from the lesson");
  await screenshot("lesson-another.png");
  await assertAccessible(driver, "the mini-lesson dialog over the Lesson screen");
  await clickButton("Cancel", '[role="dialog"]');
  await until(async () => (await texts('[role="dialog"]')).length === 0, "the dialog closed");
});

test("three due cards are reviewed one at a time, and the deck then says all caught up", async () => {
  await click('nav.rail button[aria-label="Flashcards"]');
  await until(async () => (await text(".strip .pill")) === "3 due", "three cards due");
  assert.equal(await text(".card-stage .caption"), `${biology.name} · cells`);
  await screenshot("cards.png");
  await assertAccessible(driver, "the Flashcards screen");
  const ratings = ["Good", "Easy", "Hard"];
  for (const [index, rating] of ratings.entries()) {
    await clickButton("Show answer", ".card-stage");
    if (index === 0) {
      await screenshot("cards-flipped.png");
      await assertAccessible(driver, "a flipped flashcard");
    }
    await clickButton(rating, ".card-stage");
    await until(async () => (await text(".strip .pill")) === `${2 - index} due · ${index + 1} done`, `the card rated ${rating}`);
  }
  assert.equal(await text(".decks .board-note"), "All caught up");
  assert.equal(await text(".decks .caption"), "You reviewed 3 cards. They'll come back just before you'd forget them.");
  assert.equal(await call("due_count", { courseId: null }), 0);
  await screenshot("cards-done.png");
  await assertAccessible(driver, "the Flashcards screen, all caught up");
});

test("the Library removes a course and leaves its folder untouched on disk", async () => {
  const before = readdirSync(biologyFolder).sort();
  await click('nav.rail button[aria-label="Library"]');
  await until(async () => (await texts(".library-course h3")).length === 7, "the course folders");
  assert.deepEqual((await texts(".library-folder .caption")).slice(0, 3), ["2 files · 0 assignments · syllabus found", "1 file · 0 assignments · syllabus found", "1 file · 0 assignments"]);
  // Nothing is cut off: the folders scroll inside their block, and the screen itself does not.
  const fit = await driver.executeScript(`const list = document.querySelector(".library-list"), screen = document.querySelector(".library-screen");
    return { listScrolls: list.scrollHeight > list.clientHeight, screenFits: screen.scrollHeight <= screen.clientHeight, listEnd: list.getBoundingClientRect().bottom <= innerHeight }`);
  assert.deepEqual(fit, { listScrolls: true, screenFits: true, listEnd: true });
  await screenshot("library.png");
  await assertAccessible(driver, "the Library");

  await clickButton(`Remove ${biology.name}`);
  await until(async () => (await text('[role="dialog"] .heading')) === `Remove ${biology.name}?`, "the confirmation");
  assert.equal(await driver.executeScript(`return document.activeElement.textContent`), "Keep course");
  await screenshot("library-remove.png");
  await assertAccessible(driver, "the Library's removal confirmation");
  await clickButton("Remove course", '[role="dialog"]');
  await until(async () => (await text(".toast")) === `Removed ${biology.name}. Its folder is untouched.`, "the removal toast");
  assert.equal((await texts(".library-course h3"))[0], calculus.name);
  assert.ok(!(await call("list_courses")).some((c) => c.id === biology.id), "the course is still listed");
  assert.deepEqual(readdirSync(biologyFolder).sort(), before, "the course folder changed");
  await screenshot("library-removed.png");
});

test("without a lesson id the Lesson screen shows the sample lesson, every block drawn and its SVG without its script", async () => {
  await openRoute({ name: "lesson", courseId: calculus.id });
  await until(async () => (await text(".lesson-screen h1")) === "When the integral comes back around", "the sample lesson");
  assert.deepEqual(await texts(".lesson-screen .strip .pill"), ["Part 2 of 3", "Sample lesson"]);
  assert.equal((await texts(".lesson-board .board-block")).length, 12);
  // Diagrams draw as they come near the view, so the board is read from top to bottom.
  const end = await driver.executeScript(`const board = document.querySelector(".lesson-board"); return board.scrollHeight - board.clientHeight`);
  for (let at = 0, shot = 1; at < end + 400; at += 400, shot++) {
    await driver.executeScript(`document.querySelector(".lesson-board").scrollTop = arguments[0]`, Math.min(at, end));
    await until(async () => (await texts(".mermaid-wait")).length === 0 || (await driver.executeScript(`const wait = document.querySelector(".mermaid-wait").getBoundingClientRect(); return wait.top > innerHeight`)), "the diagrams in view");
    // The chalk of plots and diagrams is drawn over about three seconds.
    await pause(3000);
    await screenshot(`lesson-sample-${shot}.png`);
  }
  await until(async () => (await texts(".mermaid-wait")).length === 0, "every diagram drawn");
  assert.deepEqual(await texts(".is-unreadable, .diagram-error"), [], "a block of the sample lesson did not draw");
  const drawing = await driver.executeScript(`const root = document.querySelector(".safe-svg-block").shadowRoot;
    return { labels: [...root.querySelectorAll("text")].map((t) => t.textContent), scripts: root.querySelectorAll("script").length, ran: window.sampleLessonScriptRan ?? null }`);
  assert.deepEqual(drawing, { labels: ["∫ u dv", "∫ v du"], scripts: 0, ran: null });
  await assertAccessible(driver, "the Lesson screen with the sample lesson");
});
