// The shared pieces of the session and Assignment screens in the real program, on the
// end-to-end page beside a board, in a window of 1024 × 680: the work folder and work notes
// panels on an imported course's assignment (a code folder made, personal notes saved and read
// back), the maths tools' three tabs, and a coach mark over its target. axe-core checks each;
// screenshots are kept under the artifacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { pause, until } from "./desktop.mjs";

const PAGE = "ardel://localhost/e2e.html";
const call = { providerId: "ardel", model: "m", mode: "text", inputTokens: 1, outputTokens: 2, cacheReadTokens: 0, cacheWriteTokens: 0, costUsd: null, latencyMs: 3, ok: true, error: null };
const review = {
  notes: [
    { file: "hw1/code/slope.py", line: 2, kind: "fix", text: "A step of 1e-6 loses digits here; try the central difference." },
    { file: "hw1/code/slope.py", line: 4, kind: "good", text: "Clear names: slope and area say what they compute." },
  ],
  evidence: { status: "pass" },
};
const script = {
  rules: [
    { method: "authVerify", result: { token: "tok-tools" } },
    { method: "account", result: { email: "sam@example.org" } },
    { method: "setupQuestions", result: { data: { questions: [], known: [] }, calls: [call] } },
    { method: "planAssignment", result: { plan: { milestones: [{ title: "Write slope()", doneWhen: "It runs" }], scope: { parts: 1 } }, calls: [call] } },
    { method: "reviewWork", result: { review, calls: [call] } },
  ],
};
const folder = join(process.env.HOME, "Documents", "MATH 201 Calculus");
let driver;
let assignmentId;
before(async () => {
  mkdirSync(join(folder, "hw1"), { recursive: true });
  writeFileSync(join(folder, "Syllabus.txt"), "Calculus: limits, then derivatives.");
  writeFileSync(join(folder, "hw1", "brief.txt"), "Q1. Find the slope of y = x^2 at x = 3.\nQ2. Solve 2x + 3 = 7.");
  driver = await startArdel(programWithStandIn(script));
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  const verified = await bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "1" });
  assert.ok(verified.result, JSON.stringify(verified));
  const imported = await bridgeCall(driver, "import_course", { folder });
  assert.ok(imported.result, JSON.stringify(imported));
  const assignments = await bridgeCall(driver, "list_assignments", { courseId: imported.result.course.id });
  assignmentId = assignments.result.find((a) => a.name === "hw1").id;
  // Set up, so that a work check reviews against the plan's first milestone.
  for (const [command, args] of [["start_assignment_setup", { assignmentId, fresh: false }], ["plan_assignment", { assignmentId }]]) {
    const answer = await bridgeCall(driver, command, args);
    assert.ok(answer.result, `${command}: ${JSON.stringify(answer)}`);
  }
  await driver.manage().window().setRect({ width: 1024, height: 680 });
  await until(async () => (await run("return [innerWidth, innerHeight].join('x')")) === "1024x680", "a window of 1024 x 680");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const run = (body, ...args) => driver.executeScript(body, ...args);
const screenshot = async (name) => {
  await pause(400);
  const { x, y, width, height } = await driver.manage().window().getRect();
  const file = join(process.env.ARDEL_ARTIFACTS, name);
  execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), String(width), String(height)]);
  return file;
};
const open = (query) => driver.get(`${PAGE}?${new URLSearchParams({ view: "tools", assignment: String(assignmentId), ...query })}`);
// By the text as written (a kicker's getText is its upper-cased look).
const byText = (css, text) =>
  until(
    () => run(`return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent === arguments[1]) ?? null`, css, text),
    `${css} "${text}"`,
  );
const ENTER = "\uE007";
const button = (text) => byText("button", text);
const named = (label) => until(async () => (await driver.findElements(By.css(`[aria-label="${label}"]`)))[0], `"${label}"`);
/** Whether an element lies wholly inside the window (nothing of it cut off). */
const inWindow = (css) =>
  run(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;`,
    css,
  );

test("the work panels make a code folder and keep the student's notes", async () => {
  await open({});
  await byText(".work-folder .kicker", "Your code");
  await byText(".work-notes .board-note", "No notes yet");
  await (await button("Make a code folder")).click();
  const path = await until(() => run(`return document.querySelector(".work-folder-path")?.title`), "the linked folder");
  assert.ok(path.startsWith(join(folder, "hw1")), path);
  assert.ok(existsSync(path), `${path} was not made`);
  await byText("button", "Open in VS Code");

  const notes = await until(() => driver.findElement(By.id(`personal-notes-${assignmentId}`)), "the notes");
  await until(() => notes.isEnabled(), "the notes loaded");
  await notes.sendKeys("Ask about the chain rule in part 2.");
  await byText(".personal-notes .caption", "Unsaved changes");
  await (await button("Save notes")).click();
  await byText(".personal-notes .caption", "Saved");
  assert.deepEqual((await bridgeCall(driver, "personal_notes", { assignmentId })).result, "Ask about the chain rule in part 2.");
  assert.ok(await inWindow(".work-folder"), "the folder panel is cut off");
  await screenshot("tools-panels.png");

  // A work check of a saved file lists its notes; one is opened, one marked as dealt with.
  writeFileSync(join(path, "slope.py"), "def slope(f, x):\n    return (f(x + 1e-6) - f(x)) / 1e-6\n\ndef area(f, a, b):\n    return 0\n");
  await (await button("Check my work")).click();
  const toast = await until(() => run(`return document.querySelector(".toast")?.textContent`), "the check's toast");
  assert.equal(toast, "2 notes on your work");
  await (await byText(".work-note-place", "slope.py:4")).click();
  await until(() => run(`return document.querySelector(".work-note.is-selected .work-note-place")?.textContent === "slope.py:4"`), "the opened note marked");
  await run(`document.querySelector(".work-notes").scrollTop = 1000`);
  await screenshot("tools-notes.png");
  await assertAccessible(driver, "the work folder and work notes panels", ".e2e-side");
  const first = await driver.findElement(By.css(".work-note.fix button[aria-label='Mark as dealt with']"));
  await first.click();
  await until(async () => (await driver.findElements(By.css(".work-note"))).length === 1, "the note dealt with gone");
  assert.deepEqual((await bridgeCall(driver, "work_notes", { assignmentId })).result.map((n) => n.line), [4]);

  // Notes left with changes are saved: once focus has gone elsewhere, and when the panel goes.
  await notes.sendKeys(" And the quotient rule.");
  await (await named("Your question")).click();
  await byText(".personal-notes .caption", "Saved");
  await notes.sendKeys(" Then limits.");
  await (await button("Panels")).click();
  const expected = "Ask about the chain rule in part 2. And the quotient rule. Then limits.";
  await until(async () => (await bridgeCall(driver, "personal_notes", { assignmentId })).result === expected, "the notes saved when the panel went");
});

test("the working pad typesets each line and hands the page to the question field", async () => {
  await open({ tools: "working" });
  const panel = await until(() => driver.findElement(By.css('aside[aria-label="Maths tools"]')), "the maths tools");
  assert.equal(await (await named("Which question")).getAttribute("value"), "1");
  const line1 = await named("Line 1");
  await line1.sendKeys("2x + 3 = 7", ENTER, "2x = 7 - 3", ENTER);
  await (await named("Line 3")).sendKeys("x = 4/2");
  await byText(".pad-keys .key", "√");
  assert.ok((await run(`return document.querySelectorAll(".pad-typeset .katex").length`)) === 3, "the lines are not typeset");
  assert.ok(await inWindow(".maths-panel"), "the maths tools are cut off");
  await screenshot("tools-working.png");
  await assertAccessible(driver, "the working pad", ".maths-panel");
  await (await button("Send to ardel")).click();
  const draft = await (await named("Your question")).getAttribute("value");
  assert.equal(draft, "My working for Q2:\n1. 2x + 3 = 7\n2. 2x = 7 - 3\n3. x = 4/2");
  assert.ok(await panel.isDisplayed());
});

test("the graph tab draws its curves with sliders and zooms", async () => {
  await open({ tools: "graph" });
  await until(() => run(`return document.querySelectorAll(".graph-area .plot-curve").length === 1`), "the first curve");
  await (await named("Expression 1")).sendKeys(ENTER);
  await (await named("Expression 2")).sendKeys("y = sin(k x)");
  await until(() => run(`return document.querySelectorAll(".graph-area .plot-curve").length === 2`), "the second curve");
  assert.deepEqual(await run(`return [...document.querySelectorAll('.graph-slider input[type="range"]')].map((e) => e.getAttribute("aria-label"))`), ["a", "b", "k"]);
  await (await button("Zoom in")).click();
  await screenshot("tools-graph.png");
  await assertAccessible(driver, "the graph tab", ".maths-panel");
});

test("the calculator chains ans and corrects a line", async () => {
  await open({ tools: "scientific" });
  const input = await named("Calculation");
  await input.sendKeys("2 sin(30) + √16", ENTER);
  await (await byText(".calc-keys .key", "×")).click();
  await (await byText(".calc-keys .key", "5")).click();
  assert.equal(await input.getAttribute("value"), "ans×5");
  await (await byText(".calc-keys .key", "=")).click();
  await (await button("Degrees")).click();
  await until(async () => (await run(`return [...document.querySelectorAll(".calc-row-result")].map((e) => e.textContent).join(" ")`)) === "= 5 = 25", "the degree results");
  await input.sendKeys("x + 1", ENTER);
  await byText(".calc-result", "x is for graphs. Use the Graph tab.");
  assert.ok(await inWindow(".maths-head"), "the maths tools' head is cut off");
  await screenshot("tools-scientific.png");
  await assertAccessible(driver, "the calculator", ".maths-panel");
});

test("a coach mark loops its target, and Escape ends the tips for good", async () => {
  await run(`localStorage.removeItem("ardel.prefs")`);
  await open({ tips: "1" });
  const note = await until(() => driver.findElement(By.css('.tips [role="note"]')), "the first tip");
  assert.equal(await note.findElement(By.css(".text")).getText(), "Stuck? Ask here, any time, in your own words.");
  assert.equal(await run(`return document.activeElement.textContent`), "Got it");
  assert.ok(await run(`return document.querySelector(".tips .loop").getAttribute("d").startsWith("M")`));
  assert.ok(await inWindow(".tip-note"), "the tip's note is cut off");
  await screenshot("tools-tip.png");
  await assertAccessible(driver, "a coach mark", ".tips");
  await assertAccessible(driver, "the page under a coach mark");
  await (await button("Got it")).click();
  await until(async () => (await driver.findElement(By.css('.tips [role="note"] .text')).getText()).startsWith("Want it another way?"), "the second tip");
  await screenshot("tools-tip-2.png");
  await driver.actions().sendKeys("\uE00C").perform();
  await until(async () => (await driver.findElements(By.css(".tips"))).length === 0, "the tips gone");
  assert.deepEqual(await run(`return JSON.parse(localStorage.getItem("ardel.prefs")).tipsSeen`), ["session.ask", "session.tools"]);
  // With one tip seen, the next visit queues only the other.
  await run(`localStorage.setItem("ardel.prefs", JSON.stringify({ ...JSON.parse(localStorage.getItem("ardel.prefs")), tipsSeen: ["session.ask"] }))`);
  await open({ tips: "1" });
  const again = await until(() => driver.findElement(By.css('.tips [role="note"]')), "the unseen tip");
  assert.ok((await again.findElement(By.css(".text")).getText()).startsWith("Want it another way?"));
  assert.equal(await again.findElement(By.css(".tip-count")).getText(), "1 of 1");
});

test("a tip that arrives while the student types never takes the keys: the whole sentence lands in the field", async () => {
  await run(`localStorage.removeItem("ardel.prefs")`);
  await open({ tips: "1" });
  const field = await until(() => driver.findElement(By.css("textarea.e2e-ask")), "the question field");
  await field.click();
  await field.sendKeys("wh");
  // The tip placed and faded in: drawn, with whatever it does with the focus done.
  await until(
    () => run(`const note = document.querySelector('.tips [role="note"]');
      return note !== null && getComputedStyle(note.parentElement).visibility === "visible" && getComputedStyle(note).opacity === "1";`),
    "the first tip shown",
  );
  await driver.actions().sendKeys("y does the potato").perform();
  assert.equal(await field.getAttribute("value"), "why does the potato");
  assert.equal(await run(`return document.activeElement === arguments[0]`, field), true, "the tip took the focus");
  assert.equal(await run(`return document.querySelector('.tips [role="note"] .tip-count').textContent`), "1 of 2");
  // The note is still reached with Tab.
  let reached = false;
  for (let i = 0; i < 30 && !reached; i++) {
    await driver.actions().sendKeys("\uE004").perform();
    reached = await run(`return document.activeElement.textContent === "Got it"`);
  }
  assert.ok(reached, "Tab never reached the tip's Got it");
});

test("with the calculator open a tip waits, and once it closes the note covers no control", async () => {
  await run(`localStorage.removeItem("ardel.prefs")`);
  await open({ tips: "1", tools: "scientific" });
  await byText(".maths-panel button", "sin");
  // Past the moment the tips would gather, by the page's own clock and delay: a timer of the
  // page set for twice the delay runs after theirs, then two frames draw what it left.
  const delay = Number(await run(`return document.querySelector(".e2e-tools").dataset.tipDelay`));
  assert.ok(delay > 0, `the page's tip delay: ${delay}`);
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
    setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), arguments[0]);`,
    2 * delay,
  );
  assert.equal((await driver.findElements(By.css(".tips"))).length, 0, "a tip is drawn over the open maths tools");
  await (await named("Close the maths tools")).click();
  await until(async () => (await driver.findElements(By.css(".maths-panel"))).length === 0, "the maths tools closed");
  await until(
    () => run(`const note = document.querySelector('.tips [role="note"]');
      return note !== null && getComputedStyle(note.parentElement).visibility === "visible";`),
    "the first tip placed",
  );
  assert.ok(await inWindow(".tip-note"), "the tip's note is cut off");
  const covered = await run(`const note = document.querySelector('.tips [role="note"]').getBoundingClientRect();
    const target = document.querySelector('[data-tip="ask"]');
    return [...document.querySelectorAll("button, a[href], input, textarea, select, .chip")]
      .filter((e) => !e.closest(".tips") && !target.contains(e))
      .filter((e) => { const r = e.getBoundingClientRect();
        return r.width > 0 && r.height > 0 && r.left < note.right && r.right > note.left && r.top < note.bottom && r.bottom > note.top; })
      .map((e) => e.getAttribute("aria-label") || e.textContent.trim());`);
  assert.deepEqual(covered, [], "the tip's note covers a control");
  await screenshot("tools-tip-after-maths.png");
});

test("every control of the maths tools is reached by Tab, named and visibly focused", async () => {
  await open({ tools: "working" });
  await named("Line 1");
  await run(`document.querySelector('aside[aria-label="Maths tools"] .seg button').focus()`);
  const seen = [];
  for (let i = 0; i < 40; i++) {
    const focused = await run(`const e = document.activeElement;
      if (!e.closest(".maths-panel")) return null;
      const style = getComputedStyle(e);
      const label = e.getAttribute("aria-label") || e.labels?.[0]?.textContent || e.textContent.trim() || e.title;
      const ring = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
      const box = e.closest(".field") ?? e;
      const field = ["INPUT", "SELECT", "TEXTAREA"].includes(e.tagName) && getComputedStyle(box).borderColor === "rgb(229, 210, 138)";
      return { label, shown: ring || field };`);
    if (!focused) break;
    seen.push(focused);
    await driver.actions().sendKeys("\uE004").perform();
  }
  assert.ok(seen.length >= 25, `only ${seen.length} controls reached`);
  for (const name of ["Working", "Close the maths tools", "Which question", "Line 1", "Remove line 1", "Add a line", "√"])
    assert.ok(seen.some((f) => f.label === name), `${name} is not reached by Tab`);
  assert.deepEqual(seen.filter((f) => !f.label), [], "a control without a name");
  assert.deepEqual(seen.filter((f) => !f.shown), [], "a control without a visible focus");
});
