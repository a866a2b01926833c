// An assignment from start to first session in the real program, with the scripted stand-in
// as the AI component: its files dropped on the window from another program, added through
// the dialog to a new class, set up with a question or two, planned, two milestones
// reordered with the keyboard, and its first session started. axe-core checks every step's
// dialog and screen; screenshots are kept under the artifacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, bridgeCall, pageSettled, programWithStandIn, startArdel } from "./session.mjs";
import { dragOnto, geometry, pause, until, windowsNamed, xdotool } from "./desktop.mjs";

const token = "tok-assignment-9a1e";
const call = { providerId: "ardel", model: "m", mode: "text", inputTokens: 10, outputTokens: 20, cacheReadTokens: 0, cacheWriteTokens: 0, costUsd: 0, latencyMs: 7, ok: true, error: null };
const questions = [
  { id: "part", text: "Which part of the shell is yours?", kind: "choice", choices: ["The parser", "Running commands", "All of it"], required: true },
  { id: "own_words", text: "Anything I should know about how you work?", kind: "text", choices: [], required: false },
];
const milestones = [
  { title: "Read a line and split it into words", doneWhen: "Typing ls -l gives the words ls and -l", kind: "build" },
  { title: "Run one command with fork and exec", doneWhen: "It runs ls and waits for it", kind: "build" },
  { title: "Connect two commands with a pipe", doneWhen: "", kind: "build" },
];
const tidied = join(tmpdir(), `ardel-tidied-${process.pid}-${Date.now()}`);
const script = {
  rules: [
    { method: "authVerify", result: { token } },
    { method: "account", params: { token }, result: { email: "sam@example.org" } },
    { method: "setupQuestions", result: { data: { questions, known: [] }, calls: [call] } },
    {
      method: "planAssignment",
      result: {
        plan: {
          milestones,
          scope: { summary: "You write the whole shell in C, step by step.", part: "All of it", stack: "C", time: "Two weeks", inScope: [], outOfScope: ["Job control"] },
        },
        calls: [call],
      },
    },
    {
      method: "readAssignment",
      result: {
        data: {
          title: "Assignment 1: a small shell",
          summary: "Write a small shell that reads a line, runs commands and connects them with pipes.",
          questions: [
            { label: "1", text: "Split a line into words.", concepts: [] },
            { label: "2", text: "Run a command and wait for it.", concepts: [] },
            { label: "3", text: "Connect two commands with a pipe.", concepts: [] },
          ],
        },
        notes: [],
        calls: [call],
      },
    },
    { method: "directorStep", result: { move: { action: "explain", say: "Let's read a line first.", notebook: "- Sam tests each step in a terminal." }, blocks: [], calls: [call] } },
    // The course notes' tidy-up after a milestone is finished answers once the test lets it.
    { method: "tidyNotebook", untilFile: tidied, result: { calls: [call], data: { notebook: "- Sam tests each step in a terminal." } } },
  ],
};

let driver;
let windowId;
before(async () => {
  driver = await startArdel(programWithStandIn(script));
  windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
});
after(async () => {
  await driver?.quit().catch(() => {});
  rmSync(tidied, { force: true });
});

const run = (body, ...args) => driver.executeScript(body, ...args);
const texts = (css) => run(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const focusedText = () => run(`return document.activeElement?.textContent ?? ""`);
// Arrivals and fades run their course before a picture or axe reads the page.
const settled = () => pageSettled(driver, { limit: 60000 });
const screenshot = async (name) => {
  await settled();
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), String(x), String(y), String(width), String(height)]);
};
/** The button whose accessible text is `name`, once it is shown and enabled. */
const button = (name, within = "") =>
  until(async () => {
    const found = await driver.findElements(By.xpath(`${within}//button[normalize-space(.)=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`));
    for (const element of found) if ((await element.isDisplayed()) && (await element.isEnabled())) return element;
    return null;
  }, `the button "${name}"`);
const press = async (name, within) => (await button(name, within)).click();
const heading = (text) => until(async () => (await texts("h1")).includes(text), `the heading "${text}"`);
const milestoneTitles = () => texts(".ms-list .ms-title");
const accessible = async (where) => {
  await settled();
  await assertAccessible(driver, where);
};

test("assignment files dropped on the window open the dialog, which makes a new class of them", async () => {
  await until(async () => (await bridgeCall(driver, "account_status")).result !== undefined, "the program's commands");
  assert.ok((await bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "123456" })).result);
  await driver.navigate().refresh();
  await until(async () => (await texts(".app.bare h1")).length > 0, "the first-start screen");

  const downloads = join(process.env.HOME, "Downloads");
  mkdirSync(downloads, { recursive: true });
  const brief = join(downloads, "A1_shell_brief.txt");
  const starter = join(downloads, "starter.c");
  writeFileSync(brief, "COMP3301 Operating Systems\nAssignment 1: a small shell\n\nWrite a shell that reads a line, runs commands and connects them with pipes.\n");
  writeFileSync(starter, "#include <stdio.h>\n\nint main(void) {\n  return 0;\n}\n");

  await dragOnto(windowId, [brief, starter], async () => {
    const hint = await until(async () => (await texts(".drop-overlay .drop-card"))[0], "the drop overlay");
    assert.equal(hint, "Drop a course folder, or an assignment’s files");
    await screenshot("assignment-drop.png");
  });

  await heading("Which class is this for?");
  await until(async () => (await texts(".guess-line")).length > 0, "the guess");
  assert.deepEqual(await texts(".guess-line"), ["These don’t match a class you’ve added. Found “COMP3301 · Operating Systems” on the first page."]);
  const size = (path) => `${readFileSync(path).length} B`;
  assert.deepEqual(await texts(".file-chips .chip"), [`A1_shell_brief.txt${size(brief)}`, `starter.c${size(starter)}`]);
  await screenshot("assignment-dialog-class.png");
  await accessible("the dialog's class step");

  await press("Set up a new class");
  await heading("What’s the new class called?");
  const name = await driver.findElement(By.id("intake-class-name"));
  assert.equal(await name.getAttribute("value"), "COMP3301 · Operating Systems");
  assert.equal(await run(`return document.activeElement.id`), "intake-class-name");
  const documents = join(process.env.HOME, "Documents", "Ardel");
  assert.deepEqual(await texts(".intake-step .with-icon b"), [`${documents}/COMP3301 · Operating Systems`]);
  await screenshot("assignment-dialog-name.png");
  await accessible("the dialog's name step");
  // Escape leaves the field with its text; the next one asks before anything is lost.
  await driver.actions().sendKeys("\uE00C").perform();
  await until(async () => (await run(`return document.activeElement.id`)) !== "intake-class-name", "the name field left");
  assert.equal(await driver.findElement(By.id("intake-class-name")).getAttribute("value"), "COMP3301 · Operating Systems");
  assert.deepEqual(await texts('[role="alertdialog"]'), []);
  await driver.actions().sendKeys("\uE00C").perform();
  await until(async () => (await texts('[role="alertdialog"] p'))[0] === "Leave without adding these files?", "the question before leaving");
  await screenshot("assignment-dialog-leave.png");
  await accessible("the dialog asking before it is left");
  await press("Keep going");
  await until(async () => (await texts('[role="alertdialog"]')).length === 0, "the question gone");
  assert.equal(await driver.findElement(By.id("intake-class-name")).getAttribute("value"), "COMP3301 · Operating Systems");

  await press("Continue");
  await heading("Got the syllabus for it?");
  await screenshot("assignment-dialog-syllabus.png");
  await accessible("the dialog's syllabus step");

  await press("Add it later");
  await heading("What’s the assignment called?");
  assert.equal(await driver.findElement(By.id("intake-assignment-name")).getAttribute("value"), "A1 shell brief");
  await screenshot("assignment-dialog-assignment.png");
  await accessible("the dialog's assignment step");

  await press("Create folder · copy 2 files");
  await heading("All set. Now let’s plan it.");
  assert.deepEqual(await texts(".done-list dd"), ["COMP3301 · Operating Systems · new", "A1 shell brief", "2 files copied in", "Later · you’ll see a reminder on the class, nothing pops up"]);
  const folder = join(documents, "COMP3301 · Operating Systems", "A1 shell brief");
  assert.match(readFileSync(join(folder, "Brief", "A1_shell_brief.txt"), "utf8"), /^COMP3301/);
  assert.equal(readFileSync(join(folder, "Brief", "starter.c"), "utf8"), readFileSync(starter, "utf8"));
  const rail = await run(`return [...document.querySelectorAll("nav.rail .rail-item.course")].map((b) => b.getAttribute("aria-label"))`);
  assert.equal(rail.length, 1, "the new class is in the rail");
  await screenshot("assignment-dialog-done.png");
  await accessible("the dialog's last step");
});

test("the setup asks its questions, plans the assignment and lands on its plan", async () => {
  await press("Start the questions");
  await heading("Which part of the shell is yours?");
  assert.deepEqual(await texts(".takeover-head .kicker"), ["Setting up · A1 shell brief"]);
  await screenshot("assignment-setup-question.png");
  await accessible("the setup's choice question");

  await driver.actions().sendKeys("3").perform();
  await heading("Anything I should know about how you work?");
  const answer = await until(async () => {
    const focused = await driver.switchTo().activeElement();
    return (await focused.getTagName()) === "textarea" ? focused : null;
  }, "the answer's text area with the focus");
  await answer.sendKeys("Partner does the graphs");
  await screenshot("assignment-setup-text.png");
  await accessible("the setup's text question");
  // At 1024 × 680, Keep going gives the focus back to the answer, and the next typing lands in it.
  xdotool("windowsize", windowId, "1024", "680");
  await until(async () => (await run(`return window.innerWidth`)) <= 1024, "the small window");
  await driver.actions().sendKeys("\uE00C").perform(); // Escape
  await until(async () => (await focusedText()) === "Keep going", "the focus on Keep going", 10000);
  await driver.actions().sendKeys("\uE007").perform(); // Enter
  await until(async () => (await texts('[role="alertdialog"]')).length === 0, "the Finish later box gone");
  await until(async () => (await run(`return document.activeElement?.tagName`)) === "TEXTAREA", "the focus back on the answer", 5000);
  await driver.actions().sendKeys(" and the tables").perform();
  await until(async () => (await answer.getAttribute("value")) === "Partner does the graphs and the tables", "the typing in the answer", 10000);
  xdotool("windowsize", windowId, "1280", "800");
  await until(async () => (await run(`return window.innerWidth`)) > 1024, "the large window");
  // Finished later, the typed answer is there when the setup goes on.
  await driver.actions().sendKeys("\uE00C").perform();
  await until(async () => (await texts('[role="alertdialog"] p'))[0] === "Finish later? Your answers are saved — 1 question left.", "the Finish later box");
  await accessible("the setup's Finish later box");
  await press("Finish later", '//div[@role="alertdialog"]');
  await press("Finish setup");
  await heading("Anything I should know about how you work?");
  const kept = await until(async () => (await driver.findElements(By.css(".takeover textarea")))[0] ?? null, "the answer's text area again");
  assert.equal(await kept.getAttribute("value"), "Partner does the graphs and the tables");
  await kept.sendKeys("\uE007");

  await heading("You write the whole shell in C, step by step.");
  await until(async () => (await texts(".setup-plan li")).length === 3, "the plan's milestones");
  assert.deepEqual(await texts(".setup-plan li"), [
    "1Read a line and split it into wordsDone when typing ls -l gives the words ls and -l",
    "2Run one command with fork and execDone when it runs ls and waits for it",
    "3Connect two commands with a pipe",
  ]);
  await screenshot("assignment-setup-plan.png");
  await accessible("the setup's plan");

  // The dialog made the work folder, so the code step is not needed.
  await press("Looks right");
  // The setup lands on the Plan tab's own route, so the screen behind it is drawn afresh:
  // what it shows is read once the new one has loaded.
  await until(async () => (await texts(".ms-block .block-head .caption"))[0] === "0 of 3", "the milestones' count");
  await until(async () => (await milestoneTitles()).length === 3, "the Plan tab's milestones");
  await until(async () => (await texts(".strip h1"))[0] === "A1 shell brief", "the assignment's name");
  await until(async () => (await texts(".asks-list li")).length === 3, "what the assignment asks, as read from its brief");
  await until(async () => (await texts(".toast")).length === 0, "the toast gone");
  await screenshot("assignment-plan.png");
  await accessible("the Assignment screen's Plan tab");
});

test("two milestones are reordered with the keyboard, the card edits and restarts, and the Files tab shows the brief", async () => {
  // Reach the handle from the keyboard, as a student would: Shift+Tab from its row.
  await button("Reorder Read a line and split it into words");
  await run(`document.querySelector(".ms-list .ms-row").focus()`);
  await driver.actions().keyDown("\uE008").sendKeys("\uE004").keyUp("\uE008").perform(); // Shift+Tab
  assert.equal(await run(`return document.activeElement.getAttribute("aria-label")`), "Reorder Read a line and split it into words");
  await driver.actions().sendKeys("\uE015").perform(); // ArrowDown
  await until(async () => (await milestoneTitles())[0] === "Run one command with fork and exec", "the new order");
  const focused = await until(async () => {
    const label = await run(`return document.activeElement?.getAttribute("aria-label")`);
    return label === "Reorder Read a line and split it into words" ? label : null;
  }, "the moved handle keeping the focus");
  assert.ok(focused);
  assert.equal(await run(`return getComputedStyle(document.activeElement).outlineStyle`), "solid", "the moved handle shows its focus");
  assert.deepEqual(await milestoneTitles(), ["Run one command with fork and exec", "Read a line and split it into words", "Connect two commands with a pipe"]);
  const [course] = (await bridgeCall(driver, "list_courses")).result;
  const [assignment] = (await bridgeCall(driver, "list_assignments", { courseId: course.id })).result;
  const stored = await bridgeCall(driver, "assignment_setup", { assignmentId: assignment.id });
  assert.deepEqual(stored.result.milestones.map((m) => m.title), await milestoneTitles());
  await screenshot("assignment-reordered.png");

  await press("Edit");
  assert.equal(await run(`return document.activeElement.id`), "ms-edit-title");
  await screenshot("assignment-edit.png");
  await accessible("the milestone card's edit form");
  await press("Cancel");

  await press("Restart assignment");
  await until(async () => (await texts('[role="dialog"] h2')).includes("Restart every milestone?"), "the restart dialog");
  await accessible("the restart dialog");
  await press("Cancel", '//div[@role="dialog"]');

  await press("Files");
  await until(async () => (await texts(".file-list .list-row")).length >= 2, "the assignment's files");
  await until(async () => (await texts(".ln")).length > 0, "the brief's lines");
  // The first visit to the Files tab points at the file list.
  const tip = await until(async () => (await texts(".tip-note .text"))[0], "the Files tab's tip");
  assert.equal(tip, "Your files, read-only. My notes sit beside the part they’re about.");
  await screenshot("assignment-files-tip.png");
  await accessible("the Files tab with its tip");
  await press("Done");
  await until(async () => (await texts(".tip-note")).length === 0, "the tip gone");
  await screenshot("assignment-files.png");
  await accessible("the Assignment screen's Files tab");
  await press("Plan");
  await until(async () => (await milestoneTitles()).length === 3, "the Plan tab again");
});

test("the assignment fits a 1024 × 680 window, and Work on this starts its first session", async () => {
  xdotool("windowsize", windowId, "1024", "680");
  await until(async () => (await run(`return window.innerWidth`)) <= 1024, "the small window");
  await pause(300);
  const cut = await run(`const screen = document.querySelector(".assignment-screen");
    const out = [...screen.querySelectorAll("button, h1, h2, h3, p")]
      .filter((e) => e.offsetParent !== null)
      .filter((e) => e.getBoundingClientRect().right > window.innerWidth + 1)
      .map((e) => e.textContent || e.getAttribute("aria-label"));
    if (screen.scrollWidth > screen.clientWidth + 1) out.push("the screen scrolls sideways");
    return out;`);
  assert.deepEqual(cut, [], "cut off at 1024 × 680");
  // The milestone card's buttons wrap a group at a time, each group one row or one column of
  // buttons of the same width, never a staircase.
  const groups = await run(`return [...document.querySelectorAll(".ms-card .ms-actions-group")].map((group) => {
      const rects = [...group.querySelectorAll(".btn")].map((b) => b.getBoundingClientRect());
      const same = (of) => new Set(rects.map((r) => Math.round(of(r)))).size === 1;
      return same((r) => r.top) ? "row" : same((r) => r.left) && same((r) => r.right) ? "column" : "staircase";
    })`);
  assert.equal(groups.length, 2, "the milestone card's button groups");
  assert.ok(!groups.includes("staircase"), `the milestone card's buttons at 1024 × 680: ${groups}`);
  await screenshot("assignment-plan-small.png");

  await press("Work on this");
  await until(async () => (await driver.findElements(By.css(".ms-list"))).length === 0, "the session screen");
  const [course] = (await bridgeCall(driver, "list_courses")).result;
  const [assignment] = (await bridgeCall(driver, "list_assignments", { courseId: course.id })).result;
  const route = await run(`return document.querySelector(".strip h1")?.textContent ?? ""`);
  assert.notEqual(route, "A1 shell brief");
  const session = await bridgeCall(driver, "session_view", { sessionId: 1 });
  assert.equal(session.result.assignmentId, assignment.id);
  assert.equal(session.result.track, "assignment");
  assert.equal(session.result.milestone.title, "Run one command with fork and exec", "the session works on the first milestone");
  xdotool("windowsize", windowId, "1280", "800");
  await screenshot("assignment-session.png");
});

test("changes made while a finished milestone tidies the course notes wait their turn and are all kept", async () => {
  // The session screen shows the director's first line, written with a line of the course notes.
  await until(async () => (await run(`return document.body.innerText`)).includes("read a line first"), "the session's first line");
  await (await until(async () => (await driver.findElements(By.css(".strip button.back")))[0] ?? null, "the way back")).click();
  await until(async () => (await milestoneTitles()).length === 3, "the Plan tab again");
  const cardTitle = async () => (await texts(".ms-card .board-title"))[0];
  await until(async () => (await cardTitle()) === "Run one command with fork and exec", "the current milestone on the card");
  const busyLine = async () => (await texts(".plan-busy"))[0] ?? null;
  const tidying = "Tidying your course notes after “Run one command with fork and exec”.";

  await press("Mark done");
  await until(async () => (await busyLine()) === tidying, "the plan busy with the tidy-up");
  await (await driver.findElement(By.xpath('//button[contains(@class,"ms-row")][.//span[@class="ms-title" and normalize-space(.)="Connect two commands with a pipe"]]'))).click();
  await until(async () => (await cardTitle()) === "Connect two commands with a pipe", "the milestone picked");
  await press("Edit");
  const field = await driver.findElement(By.id("ms-edit-title"));
  await field.clear();
  await field.sendKeys("Connect commands with a pipe\uE007");
  await until(async () => (await busyLine()) === `${tidying} 1 change waiting.`, "the edit waiting");
  assert.equal(await run(`return document.getElementById("ms-edit-title")?.readOnly`), true, "the saved form stays open, read-only");
  await press("Move up");
  await driver.findElement(By.css('input[aria-label="Add a milestone"]')).sendKeys("Handle Ctrl-C\uE007");
  await until(async () => (await busyLine()) === `${tidying} 3 changes waiting.`, "three changes waiting");
  await screenshot("assignment-plan-tidying.png");
  await accessible("the Plan tab while the notes are tidied");
  // A look at the Files tab and back keeps the changes waiting.
  await press("Files");
  await until(async () => (await texts(".file-list .list-row")).length >= 2, "the assignment's files");
  await press("Plan");
  await until(async () => (await busyLine()) === `${tidying} 3 changes waiting.`, "the changes still waiting after Files and back");
  const [course] = (await bridgeCall(driver, "list_courses")).result;
  const [assignment] = (await bridgeCall(driver, "list_assignments", { courseId: course.id })).result;
  const stored = async () => (await bridgeCall(driver, "assignment_setup", { assignmentId: assignment.id })).result.milestones;
  assert.deepEqual((await stored()).map((m) => m.title), ["Run one command with fork and exec", "Read a line and split it into words", "Connect two commands with a pipe"]);

  writeFileSync(tidied, "");
  const order = ["Run one command with fork and exec", "Connect commands with a pipe", "Read a line and split it into words", "Handle Ctrl-C"];
  const shown = [`${order[0]} (done)`, ...order.slice(1)];
  await until(async () => (await busyLine()) === null && JSON.stringify(await milestoneTitles()) === JSON.stringify(shown), "every change applied in turn");
  assert.deepEqual((await stored()).map((m) => [m.title, m.status]), [[order[0], "done"], [order[1], "todo"], [order[2], "todo"], [order[3], "todo"]]);
  await until(async () => (await driver.findElements(By.id("ms-edit-title"))).length === 0, "the edit form closed once stored");
  assert.equal(await cardTitle(), "Connect commands with a pipe");

  // Delete by keyboard: the focus goes to the toast's Undo, whose Enter brings the milestone back.
  await run(`document.querySelector('.ms-card button[aria-label="Delete"]').focus()`);
  await driver.actions().sendKeys("\uE007").perform();
  await until(async () => (await focusedText()) === "Undo", "the focus on Undo");
  assert.deepEqual(await texts(".undo-dock .toast"), ["Deleted “Connect commands with a pipe”Undo"]);
  await screenshot("assignment-plan-undo.png");
  await accessible("the Plan tab with the Undo toast");
  // The toast sits in the Tab order where the milestone was: Tab goes on to the next one's handle, Shift+Tab comes back.
  const focusedLabel = () => run(`return document.activeElement?.getAttribute("aria-label") ?? ""`);
  await driver.actions().sendKeys("\uE004").perform(); // Tab
  await until(async () => (await focusedLabel()) === "Reorder Read a line and split it into words", "Tab from Undo to the next milestone", 5000);
  await driver.actions().keyDown("\uE008").sendKeys("\uE004").keyUp("\uE008").perform(); // Shift+Tab
  await until(async () => (await focusedText()) === "Undo", "Shift+Tab back to Undo", 5000);
  await driver.actions().sendKeys("\uE007").perform();
  await until(async () => JSON.stringify(await milestoneTitles()) === JSON.stringify(shown), "the milestone back");
  await until(async () => (await focusedText()).includes("Connect commands with a pipe"), "the focus on its row");
  // Ctrl+Z in the plan does the same.
  await run(`document.querySelector('.ms-card button[aria-label="Delete"]').click()`);
  await until(async () => (await milestoneTitles()).length === 3, "the milestone deleted");
  await run(`document.querySelector(".ms-list .ms-row").focus()`);
  await driver.actions().keyDown("\uE009").sendKeys("z").keyUp("\uE009").perform();
  await until(async () => JSON.stringify(await milestoneTitles()) === JSON.stringify(shown), "the milestone back by Ctrl+Z");
  await until(async () => JSON.stringify((await stored()).map((m) => m.title)) === JSON.stringify(order), "the plan stored as shown");
});

test("with many classes the dialog shows the best match first and keeps its button in view", async () => {
  for (let i = 1; i <= 60; i += 1) {
    const made = await bridgeCall(driver, "new_class", { name: `Elective ${String(i).padStart(2, "0")} · Topics in a long class name`, folder: null, base: null });
    assert.ok(made.result, JSON.stringify(made));
  }
  const downloads = join(process.env.HOME, "Downloads");
  const brief = join(downloads, "A2_scheduler.txt");
  writeFileSync(brief, "COMP3301 Operating Systems\nAssignment 2: a scheduler\n");
  await driver.navigate().refresh();
  await until(async () => (await run(`return document.querySelectorAll("nav.rail .rail-item.course").length`)) === 61, "the 61 classes in the rail");
  await press("All assignments");
  // The Home page's first-visit tips are put away, so the pictures show the dialog alone.
  await heading("Your assignments");
  await settled();
  for (const skip of await driver.findElements(By.xpath('//button[normalize-space(.)="Skip tips"]'))) await skip.click();
  await dragOnto(windowId, [brief]);
  await heading("Which class is this for?");
  await until(async () => (await texts(".class-card .tag.now"))[0] === "Best match", "the best match");
  assert.match((await texts(".class-card"))[0], /^Best match.*COMP3301 · Operating Systems/);
  await settled();
  for (const skip of await driver.findElements(By.xpath('//button[normalize-space(.)="Skip tips"]'))) await skip.click();
  for (const [width, height] of [["1280", "800"], ["1024", "680"]]) {
    xdotool("windowsize", windowId, width, height);
    await until(async () => (await run(`return window.innerHeight`)) <= Number(height), `the ${width} × ${height} window`);
    await settled();
    const seen = await run(`const rect = (css) => document.querySelector(css).getBoundingClientRect();
      return { button: rect(".intake-actions .btn.primary").bottom, best: rect(".class-card").bottom, height: window.innerHeight };`);
    assert.ok(seen.button <= seen.height && seen.best <= seen.height, `in view at ${width} × ${height}: ${JSON.stringify(seen)}`);
    await screenshot(`assignment-dialog-many-${width}.png`);
  }
  await settled();
  await assertAccessible(driver, "the dialog with many classes", '[role="dialog"]');
  await driver.actions().sendKeys("\uE00C").perform(); // Escape
  await until(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, "the dialog closed");
  xdotool("windowsize", windowId, "1280", "800");
});

test("the dialog's assignment select has one focus ring, and Keep going gives it its focus back", async () => {
  await until(async () => (await run(`return window.innerWidth`)) > 1024, "the large window");
  await dragOnto(windowId, [join(process.env.HOME, "Downloads", "A2_scheduler.txt")]);
  await until(async () => (await texts(".class-card .tag.now"))[0] === "Best match", "the best match");
  await press("Continue", '//div[@role="dialog"]');
  await heading("New assignment, or more files for one you have?");
  await press("Add to an existing one", '//div[@role="dialog"]');
  // Reached by Tab, as a student would.
  await run(`[...document.querySelectorAll(".mode-chips button")].find((b) => b.textContent === "Add to an existing one").focus()`);
  await driver.actions().sendKeys("\uE004").perform(); // Tab
  await until(async () => (await run(`return document.activeElement?.id`)) === "intake-assignment", "the focus on the select", 10000);
  for (const [width, height] of [["1280", "800"], ["1024", "680"]]) {
    xdotool("windowsize", windowId, width, height);
    await until(async () => (await run(`return window.innerHeight`)) <= Number(height), `the ${width} × ${height} window`);
    await settled();
    const ring = await run(`const select = document.activeElement;
      return { own: getComputedStyle(select).outlineStyle, shown: select.matches(":focus-visible"),
        field: getComputedStyle(select.closest(".field")).borderTopColor };`);
    assert.equal(ring.own, "none", `the select's own outline at ${width} × ${height}`);
    assert.ok(ring.shown, "the select is focused from the keyboard");
    assert.equal(ring.field, "rgb(229, 210, 138)", `the field's border marks the focus at ${width} × ${height}`);
    await screenshot(`assignment-dialog-select-${width}.png`);
  }
  await driver.actions().sendKeys("\uE00C").perform(); // Escape
  await until(async () => (await focusedText()) === "Keep going", "the focus on Keep going", 10000);
  await driver.actions().sendKeys("\uE007").perform(); // Enter
  await until(async () => (await texts('[role="alertdialog"]')).length === 0, "the leave box gone");
  await until(async () => (await run(`return document.activeElement?.id`)) === "intake-assignment", "the focus back on the select", 5000);
  await driver.actions().sendKeys("\uE00C").perform(); // Escape
  await press("Leave", '//div[@role="alertdialog"]');
  await until(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, "the dialog closed");
  xdotool("windowsize", windowId, "1280", "800");
});
