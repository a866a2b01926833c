// Home, the Study board and the Course screen in the real program, with the scripted
// stand-in as the AI component: a course folder imported, read with its progress bar
// moving, a deadline corrected on the Course screen and Home showing the new date. Each
// screen, dialog and form is checked by axe-core; screenshots are kept under artifacts.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { pause, until } from "./desktop.mjs";

const token = "tok-home-7d1";
const reading = (data) => ({ data, notes: [], calls: [] });
const unit = (title, starts, ends, concepts) => ({ title, starts, ends, summary: `All about ${title.toLowerCase()}.`, concepts });
const year = new Date().getFullYear();
const syllabus = {
  title: "Calculus I",
  code: "MATH 101",
  term: `Spring ${year + 1}`,
  units: [
    unit("Limits", `${year - 1}-01-10`, `${year - 1}-02-01`, ["continuity", "squeeze theorem"]),
    unit("Derivatives", `${year - 1}-02-02`, `${year + 1}-03-01`, ["chain rule", "product rule", "implicit differentiation"]),
    unit("Integrals", `${year + 1}-03-02`, `${year + 1}-04-30`, ["u-substitution", "area"]),
  ],
  assessments: [
    { title: "Problem Set 3", kind: "assignment", due: `${year + 1}-02-20T17:00`, weight: "10%", units: ["Derivatives"] },
    { title: "Lab: rates of change", kind: "lab", due: `${year + 1}-03-05`, weight: "15%", units: ["Derivatives"] },
    { title: "Midterm", kind: "midterm", due: `${year + 1}-03-12`, weight: "25%", units: ["Limits", "Derivatives"] },
  ],
};
const questions = (...concepts) => concepts.map((list, i) => ({ label: String(i + 1), text: `Question ${i + 1}`, concepts: list }));
const script = {
  rules: [
    { method: "authVerify", result: { token } },
    { method: "account", result: { email: "sam@example.org" } },
    { method: "readSyllabus", delayMs: 1500, result: reading(syllabus) },
    {
      method: "readAssignment",
      params: { folder: "Problem Set 3" },
      delayMs: 1500,
      result: reading({ title: "Problem Set 3", summary: "Derivatives by the chain rule, and one related-rates problem.", due: null, matches: "Problem Set 3", questions: questions(["chain rule"], ["chain rule", "related rates"], ["implicit differentiation"]) }),
    },
    {
      method: "readAssignment",
      params: { folder: "Rates lab" },
      delayMs: 1500,
      result: reading({ title: "Rates lab", summary: "Measure a falling ball and find its speed.", due: null, matches: "Lab: rates of change", questions: questions(["rates of change"]) }),
    },
  ],
};

let driver;
before(async () => {
  driver = await startArdel(programWithStandIn(script));
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const screenshot = async (name) => {
  await pause(400);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), "0", "0", "1280", "800"]);
};
const js = (body, ...args) => driver.executeScript(body, ...args);
const texts = (css) => js(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const named = (name) => `//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`;
const click = async (name, within = "") => {
  const button = await until(async () => {
    const found = await driver.findElements(By.xpath(`${within}${named(name)}`));
    for (const element of found) if ((await element.isDisplayed()) && (await element.isEnabled())) return element;
    return null;
  }, `the button ${name}`);
  await button.click();
};
// Types into a field as React sees typing: the native setter, then an input event.
// The field of the open dialog that the label names.
const dialogField = `const label = [...document.querySelectorAll(".scrim label")].find((e) => e.textContent.trim() === arguments[0]);
  const field = label && document.getElementById(label.htmlFor);`;
const dialogFieldValue = (label) => js(`${dialogField} return field ? field.value : null;`, label);
const setDialogField = (label, value) =>
  js(
    `${dialogField}
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[1]);
    field.dispatchEvent(new Event("input", { bubbles: true }));`,
    label,
    value,
  );
// Waits until every block and dialog has arrived (faded in), so colours are read as they end up.
const arriving = () =>
  js(`return [...document.querySelectorAll(".arrive, .popup, .scrim, .toast")]
    .filter((e) => getComputedStyle(e).opacity !== "1")
    .map((e) => e.className)`);
const settled = async () => {
  try {
    await until(async () => (await arriving()).length === 0, "the page to settle", 10000);
  } catch (error) {
    throw new Error(`${error.message}: still arriving ${JSON.stringify(await arriving())}`);
  }
};
const checkAccessible = async (where) => {
  await settled();
  await assertAccessible(driver, where);
};
const dueLabelOf = (date) => {
  const at = new Date(`${date}T23:59`);
  return `${at.toLocaleDateString("en-GB", { weekday: "short" })} ${at.toLocaleDateString("en-GB", { day: "numeric", month: "short" })}`;
};

test("signed in, a course folder imported shows on Home, page by page", async () => {
  assert.ok("result" in (await bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "1" })));
  const folder = join(process.env.HOME, "Documents", "MATH 101 Calculus");
  for (const [path, text] of [
    ["Syllabus.txt", "MATH 101 Calculus I. Units: limits, derivatives, integrals. Problem Set 3 due in February."],
    ["Problem Set 3/ps3.txt", "1. Differentiate sin(x^2). 2. A ladder slides down a wall. 3. Find dy/dx for x^2 + y^2 = 1."],
    ["Rates lab/lab.txt", "Drop a ball and time it every tenth of a second."],
  ]) {
    mkdirSync(join(folder, path, ".."), { recursive: true });
    writeFileSync(join(folder, path), text);
  }
  const imported = await bridgeCall(driver, "import_course", { folder });
  assert.ok("result" in imported, JSON.stringify(imported));
  await driver.navigate().refresh();
  await until(async () => (await texts(".home-board h1.who"))[0] === "Your assignments", "Home for every course");
  const first = await until(async () => (await texts(".page-name"))[0], "the first page");
  assert.equal(first, "Problem Set 3");
  assert.deepEqual(await texts(".page-count"), ["1 of 2"]);
  // The hero line waits on the page's own setup state, a load of its own after the page.
  const hero = await until(async () => (await texts(".page-hero"))[0] || null, "the page's hero line");
  assert.equal(hero, "Let’s set this one up");
  const tip = await until(async () => (await texts(".tip-note"))[0], "the first coach-mark tip");
  assert.match(tip, /^Pick up right where you left off\./);
  await screenshot("home-tips.png");
  await checkAccessible("Home with its first tip");
  await click("Skip tips");
  await until(async () => (await texts(".tip-note")).length === 0, "the tips dismissed");
  await driver.actions().sendKeys("\uE014").perform();
  await until(async () => (await texts(".page-name"))[0] === "Rates lab", "the next page by ArrowRight");
  await driver.actions().sendKeys("\uE012").perform();
  await until(async () => (await texts(".page-name"))[0] === "Problem Set 3", "the first page again by ArrowLeft");
  await checkAccessible("Home for every course");
});

test("the Course screen reads the course with its progress bar moving, then shows what it read", async () => {
  await (await driver.findElement(By.css("nav.rail .rail-item.course"))).click();
  await until(async () => (await texts(".syllabus-bar")).length === 0 && (await texts(".seg button")).length === 3, "Home for the course");
  await click("Course", "//div[contains(@class,'seg')]");
  await until(async () => (await texts(".read-prompt .board-note"))[0] === "I haven't read this course yet", "the reading prompt");
  await checkAccessible("the Course screen before reading");
  await click("Read my course");
  const seen = new Set();
  const labels = new Set();
  await until(async () => {
    const [value, label] = await js(`const bar = document.querySelector(".reading-status [role=progressbar]");
      const line = document.querySelector(".reading-status .status-line");
      return [bar ? bar.getAttribute("aria-valuenow") : null, line ? line.textContent : null];`);
    if (value !== null) seen.add(Number(value));
    if (label) labels.add(label);
    return (await texts(".course-units .unit-card")).length === 3;
  }, "the units read");
  const values = [...seen].sort((a, b) => a - b);
  assert.ok(values.length >= 2, `the bar did not move: ${values}`);
  assert.ok(values.every((v) => v >= 0 && v <= 100), `the bar left 0–100 %: ${values}`);
  assert.ok(labels.has("Reading the syllabus"), [...labels].join(", "));
  const toast = await until(async () => (await texts(".toast"))[0], "the reading's toast");
  assert.equal(toast, "Read 3 units, 3 deadlines and 2 assignments");
  assert.deepEqual(await texts(".course-units .unit-card h3"), ["Limits", "Derivatives", "Integrals"]);
  assert.deepEqual(await texts(".course-deadlines .due-text b"), ["Problem Set 3", "Lab: rates of change", "Midterm"]);
  assert.match((await texts(".course-deadlines .due-text .caption"))[2], /^midterm · /);
  await pause(3600);
  await screenshot("course.png");
  await checkAccessible("the Course screen, read");
  await click("Edit unit");
  await until(async () => (await texts(".unit-form")).length === 1, "the unit form");
  await checkAccessible("the Course screen with a unit's form open");
  await click("Cancel", "//form");
});

test("a deadline corrected on the Course screen shows on Home", async () => {
  const editButtons = await driver.findElements(By.css(".course-deadlines .due-row button[aria-label='Edit']"));
  await editButtons[0].click();
  await until(async () => (await texts(".scrim h2"))[0] === "Edit Problem Set 3", "the deadline editor");
  // Modal: Tab and Shift+Tab stay inside, Escape closes it, and the focus is back on Edit.
  const insideDialog = () => js(`return document.querySelector(".scrim").contains(document.activeElement)`);
  await until(insideDialog, "the focus in the editor");
  for (let i = 0; i < 28; i++) {
    const shift = i >= 14;
    const keys = driver.actions();
    await (shift ? keys.keyDown("\uE008").sendKeys("\uE004").keyUp("\uE008") : keys.sendKeys("\uE004")).perform();
    assert.equal(await insideDialog(), true, `${shift ? "Shift+Tab" : "Tab"} walked out of the deadline editor`);
  }
  await driver.actions().sendKeys("\uE00C").perform();
  await until(async () => (await texts(".scrim")).length === 0, "the editor closed by Escape");
  await until(() => js(`return document.activeElement === arguments[0]`, editButtons[0]), "the focus back on Edit");
  await editButtons[0].click();
  await until(async () => (await texts(".scrim h2"))[0] === "Edit Problem Set 3", "the deadline editor again");
  assert.equal(await dialogFieldValue("Time (optional)"), "5:00 pm");
  await checkAccessible("the deadline editor");
  const moved = `${year + 1}-02-27`;
  await setDialogField("Due date", moved);
  await screenshot("course-deadline.png");
  await click("Save", "//div[contains(@class,'scrim')]");
  await until(async () => (await texts(".scrim")).length === 0, "the editor closed");
  await until(async () => (await texts(".course-deadlines .due-text .caption"))[0].includes(dueLabelOf(moved)), "the new date listed");
  await click("Assignments", "//div[contains(@class,'seg')]");
  const pill = await until(async () => {
    const [name] = await texts(".page-name");
    return name === "Problem Set 3" ? (await texts(".page-pills .pill"))[0] : null;
  }, "Problem Set 3's page");
  assert.ok(pill.startsWith(`due ${dueLabelOf(moved)}, 5:00 pm · `), pill);
  await screenshot("home-course.png");
  await checkAccessible("Home for one course");
});

test("the Study board shows the course, and the mini-lesson dialog offers the protected assignment's concepts", async () => {
  await click("Study", "//div[contains(@class,'seg')]");
  await until(async () => (await texts(".unit-ladder .rung")).length === 3, "the syllabus ladder");
  const [pill] = await texts(".study-board .strip button.pill");
  assert.ok(pill.startsWith("Problem Set 3 · due "), pill);
  assert.deepEqual((await texts(".board-assignments .row-text b")).sort(), ["Problem Set 3", "Rates lab"]);
  await until(async () => (await texts(".study-panel .board-title"))[0] === "Ready when you are", "the study panel");
  await screenshot("study-board.png");
  await checkAccessible("the Study board");
  await click("Mini-lesson", "//div[contains(@class,'study-actions')]");
  await until(async () => (await texts(".scrim h2"))[0] === "Make a mini-lesson", "the mini-lesson dialog");
  assert.deepEqual(await texts(".mini-lesson-chips .chip"), ["chain rule", "related rates", "implicit differentiation", "product rule"]);
  await click("chain rule");
  assert.equal(await js(`return document.querySelector(".mini-lesson input").value`), "chain rule");
  await screenshot("mini-lesson.png");
  await checkAccessible("the mini-lesson dialog");
  await click("Cancel", "//div[contains(@class,'scrim')]");
});

test("at the smallest window, nothing of the three screens is cut off at the side", async () => {
  await driver.manage().window().setRect({ width: 1024, height: 680 });
  await until(async () => (await js(`return window.innerWidth`)) <= 1024, "the smaller window");
  for (const [tab, shot] of [["Study", "study-board-small.png"], ["Course", "course-small.png"], ["Assignments", "home-small.png"]]) {
    await click(tab, "//div[contains(@class,'seg')]");
    await pause(300);
    await settled();
    const overflow = await js(`const s = document.querySelector(".screen");
      const edge = s.getBoundingClientRect().right;
      const out = [...s.querySelectorAll("*")].filter((e) => e.getBoundingClientRect().right > edge + 1 && e.getClientRects().length > 0 && !e.closest(".toast-dock"));
      return [s.scrollWidth, s.clientWidth, out.slice(0, 5).map((e) => e.className + ":" + Math.round(e.getBoundingClientRect().right))]`);
    assert.ok(overflow[0] <= overflow[1], `${tab}: ${JSON.stringify(overflow)}`);
    execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, shot), "0", "0", "1024", "680"]);
  }
});
