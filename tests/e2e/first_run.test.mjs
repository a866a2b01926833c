// A new student in the real program, on a desktop without a keyring: signs in by e-mail and
// code, goes through the first start's five steps, drags a course folder in and lands on
// Home; then opens Settings, searches it, reads the licences, sends feedback and signs out.
// A copy of the program runs with the scripted stand-in beside it as its AI component.
// Every screen, dialog and panel is checked with axe; screenshots are kept under artifacts.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, appTookOver, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { dragOnto, geometry, pause, until, windowsNamed } from "./desktop.mjs";

const email = "ada@uni.example";
const token = "tok-first-run-7a1d";
const script = {
  rules: [
    { method: "authStart", params: { email }, result: null },
    { method: "authVerify", params: { email, code: "482913" }, result: { token } },
    { method: "account", params: { token }, result: { email } },
    { method: "feedback", result: null },
    { method: "signOut", result: null },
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
});

// Waits for the page to settle (arriving blocks, write-on titles) before the picture.
const screenshot = async (name) => {
  await pause(1500);
  const file = join(process.env.ARDEL_ARTIFACTS, name);
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), String(width), String(height)]);
  return file;
};
const run = (body, ...args) => driver.executeScript(body, ...args);
const texts = (css) => run(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const heading = async () => (await texts("main h1"))[0];
const headingIs = (title) => until(async () => (await heading()) === title, `the heading “${title}”`);
const button = (name) =>
  until(async () => {
    for (const element of await driver.findElements(By.css("button"))) {
      const label = (await element.getAttribute("aria-label")) ?? (await element.getText());
      if (label.trim() === name && (await element.isDisplayed())) return element;
    }
    return null;
  }, `the button “${name}”`);
const click = async (name) => (await button(name)).click();
const pickCard = (title) =>
  until(async () => {
    for (const card of await driver.findElements(By.css(".pick-card"))) {
      if ((await card.findElement(By.css(".pick-title")).getText()) === title) return card;
    }
    return null;
  }, `the card “${title}”`);
const requests = (method) =>
  readFileSync(process.env.ARDEL_STANDIN_LOG, "utf8")
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line))
    .filter((request) => request.method === method);

test("a new student signs in with the code sent to their e-mail", async () => {
  await headingIs("Welcome to Ardel");
  await appTookOver(driver);
  // The sign-in painted with the page is the one the app took over: its title began writing
  // itself before the app took over, so the app did not draw it again.
  const painted = await run(`const [writing] = document.querySelector("main h1").getAnimations();
    const [app] = performance.getEntriesByName("ardel-takes-over");
    return { started: writing?.startTime ?? null, tookOver: app?.startTime ?? null };`);
  assert.ok(painted.started !== null && painted.tookOver !== null, JSON.stringify(painted));
  assert.ok(painted.started < painted.tookOver, `the title was drawn again by the app: ${JSON.stringify(painted)}`);
  const address = await driver.findElement(By.css("input[type=email]"));
  assert.equal(await run(`return document.activeElement === arguments[0]`, address), true, "the e-mail field has no focus");
  await address.sendKeys(email);
  await screenshot("signin-email.png");
  await assertAccessible(driver, "sign-in, the e-mail step");
  await click("Send code");

  await headingIs("Check your email");
  assert.match((await texts("main.signin .body"))[0], /^I sent a code to ada@uni\.example\. It works for 10 minutes\.$/);
  const code = await driver.findElement(By.css("input#code"));
  await code.sendKeys("48-29 13");
  assert.equal(await code.getAttribute("value"), "482913");
  await screenshot("signin-code.png");
  await assertAccessible(driver, "sign-in, the code step");
  await click("Sign in");

  await headingIs("Hi, I’m your ardel.");
  assert.deepEqual(requests("authStart").map((r) => r.params.email), [email]);
  const notice = await until(async () => (await texts(".toast"))[0], "the no-keyring notice");
  assert.match(notice, /sign in again next time/);
});

const focusedText = () => run(`return document.activeElement?.textContent.trim() ?? ""`);

test("the first start's five steps store the student's choices, the board changing at once", async () => {
  // After sign-in the focus is on the welcome's title, so Tab then Enter sets up the desk
  // (and never reaches the window's controls).
  await until(async () => (await focusedText()) === "Hi, I’m your ardel.", "the focus on the welcome's title");
  await screenshot("first-start-welcome.png");
  await assertAccessible(driver, "first start, welcome");
  await driver.actions().sendKeys("\uE004").perform();
  assert.equal(await focusedText(), "Set up my desk");
  await driver.actions().sendKeys("\uE007").perform();

  await headingIs("What do your classes ask you to do?");
  await until(async () => (await focusedText()) === "What do your classes ask you to do?", "the focus on the step's title");
  await (await pickCard("Writing")).click();
  await (await pickCard("Coding")).click();
  await (await pickCard("In VS Code")).click();
  await screenshot("first-start-work.png");
  await assertAccessible(driver, "first start, kinds of work");
  await click("Continue");

  await headingIs("Where should your course files live?");
  const base = join(process.env.HOME, "Documents", "Ardel");
  const tree = await until(async () => {
    const shown = (await texts(".folder-tree"))[0] ?? "";
    return shown.startsWith(`${base}\n`) ? shown : null;
  }, "the real class folder in the preview");
  assert.match(tree, /└ Distributed Systems\n {2}└ Group Project\n/);
  await screenshot("first-start-folders.png");
  await assertAccessible(driver, "first start, where files live");
  await click("Continue");

  await headingIs("How should your board look?");
  const doodles = () => run(`return document.querySelectorAll(".board-bg .doodle").length`);
  assert.equal(await doodles(), 6);
  await (await pickCard("Plain board")).click();
  await until(async () => (await doodles()) === 0, "the plain board");
  await screenshot("first-start-board.png");
  await (await pickCard("Match my course")).click();
  await assertAccessible(driver, "first start, the board");
  await click("Continue");

  await headingIs("Now, your first course");
  const prefs = await run(`return JSON.parse(localStorage.getItem("ardel.prefs"))`);
  assert.deepEqual(
    { work: prefs.work, code: prefs.code, folders: prefs.folders, doodles: prefs.doodles, setupStep: prefs.setupStep },
    { work: ["writing", "coding"], code: "vscode", folders: "ardel", doodles: "course", setupStep: 4 },
  );
  assert.deepEqual(await texts(".drop-zone .heading"), ["Drop an assignment’s files, or a whole course folder"]);
  await screenshot("first-start-course.png");
  await assertAccessible(driver, "first start, the first course");
});

test("a course folder dropped on the first start is imported and the student lands on Home", async () => {
  const folder = join(process.env.HOME, "Documents", "HIST 210 Modern Europe");
  mkdirSync(join(folder, "Essay 1"), { recursive: true });
  writeFileSync(join(folder, "syllabus.txt"), "HIST 210: revolutions, empires, the world wars.\n");
  writeFileSync(join(folder, "Essay 1", "brief.txt"), "Write 1500 words on 1848.\n");
  await dragOnto(windowId, [folder], async () => {
    await until(async () => (await run(`return document.querySelector("main.first-start.is-over") !== null`)), "the drop mark");
    await screenshot("first-start-drop.png");
  });
  const toast = await until(async () => (await texts(".toast")).find((t) => t.startsWith("Added")), "the import's toast");
  assert.match(toast, /^Added HIST 210\b.* · 2 files$/);
  await until(async () => (await texts("nav.rail .rail-item.course")).length === 1, "the course in the rail");
  assert.equal((await texts(".app.bare")).length, 0, "still on the first start");
  await screenshot("home.png");
  // Home's tip comes a moment after the screen, once its controls are there: axe reads it too.
  await until(async () => (await texts(".tip-note")).length === 1, "Home's tip");
  await assertAccessible(driver, "Home after the first course");
});

test("Settings: the account, a search, Ctrl+F and Escape, the licences, feedback, and signing out", async () => {
  await click("Settings");
  await headingIs("Settings");
  await until(async () => ((await texts("#set-account dd"))[0] ?? "") === email, "the account");
  const files = await until(async () => (await texts("#set-files .caption"))[0], "the class folder");
  assert.equal(files.split(",")[0], `New classes go in ${join(process.env.HOME, "Documents", "Ardel")}`);
  assert.match((await texts(".settings .about"))[0], /^Ardel \d+\.\d+\.\d+ · beta · Linux$/);
  await screenshot("settings.png");
  await assertAccessible(driver, "Settings");

  const search = await driver.findElement(By.css(".settings-search input"));
  await run(`document.querySelector("#feedback").focus()`);
  await driver.actions().keyDown("\uE009").sendKeys("f").keyUp("\uE009").perform();
  assert.equal(await run(`return document.activeElement === arguments[0]`, search), true, "Ctrl+F did not reach the search");
  await search.sendKeys("doodles");
  await until(async () => (await texts(".settings-nav button")).join() === "The board", "the search's one section");
  await screenshot("settings-search.png");
  await assertAccessible(driver, "Settings, searched");
  await search.sendKeys("\uE00C");
  await until(async () => (await texts(".settings-nav button")).length === 7, "every section again");
  assert.equal(await run(`return arguments[0].value`, search), "");

  await click("Feedback & about");
  await click("Show licences");
  const names = await until(async () => {
    const shown = await texts(".licence-row .licence-name");
    return shown.length > 0 ? shown : null;
  }, "the licence list");
  for (const name of ["Ardel", "react", "katex", "libwebkit2gtk-4.1-0", "libsqlite3-0", "libpoppler-cpp0v5", "libcurl4"])
    assert.ok(names.includes(name), `${name} is not in the licence list`);
  const rows = await driver.findElements(By.css(".licence-row"));
  await rows[names.indexOf("Ardel")].click();
  const licence = await until(async () => (await texts(".licence-text"))[0], "Ardel's licence text");
  assert.match(licence, /GNU GENERAL PUBLIC LICENSE/);
  await run(`document.querySelector(".licence-row[aria-expanded=true]").scrollIntoView({ block: "start" })`);
  await screenshot("settings-licences.png");
  await assertAccessible(driver, "Settings, the licences open");

  const feedback = await driver.findElement(By.css("#feedback"));
  await feedback.sendKeys("The plan for my essay was just the right size.");
  await click("Send");
  await until(async () => (await texts(".toast")).includes("Thanks — sent"), "the thanks");
  // The toast comes from the app's store and the emptied field from the block's own state:
  // React can paint them a moment apart.
  await until(async () => (await run(`return document.querySelector("#feedback").value`)) === "", "the emptied field");
  const [sent] = requests("feedback").filter((r) => r.params.kind === "feedback");
  assert.equal(sent.params.text, "The plan for my essay was just the right size.");
  assert.deepEqual(sent.params.meta.courses, 1);
  await screenshot("settings-feedback.png");

  await click("Account");
  await click("Sign out");
  await headingIs("Welcome to Ardel");
  assert.equal(requests("signOut").length, 1);
  assert.deepEqual(await bridgeCall(driver, "account_status"), { result: null });
  await screenshot("signed-out.png");
  await assertAccessible(driver, "sign-in after signing out");
});
