// The app frame in the real program, on a desktop without a keyring: signing in for this run
// only, the title bar and the board on first start, a course folder dragged in from another
// program offered for import and imported through the real commands, then shown in the
// rail. A copy of the program runs with the scripted stand-in beside it as its AI component.
// Screenshots are kept under the artifacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { dragOnto, geometry, pause, until, windowsNamed } from "./desktop.mjs";

const token = "tok-run-only-5f2c";
const script = {
  rules: [
    { method: "authVerify", result: { token } },
    { method: "account", params: { token }, result: { email: "sam@example.org" } },
  ],
};

let driver;
let windowId;
let courseName;
before(async () => {
  driver = await startArdel(programWithStandIn(script));
  windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const screenshot = (name) => {
  const file = join(process.env.ARDEL_ARTIFACTS, name);
  const { x, y, width, height } = geometry(windowId);
  execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), String(width), String(height)]);
  return file;
};
// Whether a file under a folder holds a text, recursively. The running program (WebKit's
// caches) writes and removes files meanwhile, so a file or folder that is gone when it is
// read holds nothing.
const gone = (error) => error.code === "ENOENT";
const holdingUnder = (folder, text) => {
  let entries = [];
  try {
    entries = readdirSync(folder, { withFileTypes: true });
  } catch (error) {
    if (!gone(error)) throw error;
  }
  return entries.flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return holdingUnder(path, text);
    try {
      return entry.isFile() && statSync(path).size < 1 << 24 && readFileSync(path).includes(text) ? [path] : [];
    } catch (error) {
      if (gone(error)) return [];
      throw error;
    }
  });
};
const texts = (css) => driver.executeScript(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
// The font families loaded so far. WebKit requests a font only when a layout first needs
// it, and `document.fonts.ready` can resolve before that layout has run, so callers wait on
// the families they expect rather than on `ready`.
const loadedFonts = () =>
  driver.executeScript(`return [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family)`);

test("with no keyring, signing in keeps the account for this run only, says so once, and writes no token to disk", async () => {
  await until(async () => (await texts(".app.bare h1"))[0] === "Welcome to Ardel", "the sign-in screen");
  await assertAccessible(driver, "the frame, signed out");
  const verify = () => bridgeCall(driver, "account_verify", { email: "sam@example.org", code: "123456" });
  assert.deepEqual(await verify(), {
    result: { email: "sam@example.org", notice: "No keyring was found, so Ardel will ask you to sign in again next time." },
  });
  assert.deepEqual(await verify(), { result: { email: "sam@example.org" } });
  assert.deepEqual(await bridgeCall(driver, "account_status"), { result: { email: "sam@example.org" } });
  assert.deepEqual(holdingUnder(process.env.HOME, token), [], "the token was written to disk");
  await driver.navigate().refresh();
});

test("signed in with no courses, first start shows the title bar over the board, in the system's fonts from the page's own assets", async () => {
  await until(async () => (await texts(".titlebar-title"))[0] === "Ardel", "the title bar");
  await until(async () => (await texts(".app.bare h1"))[0] === "Hi, I’m your ardel.", "the first-start screen");
  assert.deepEqual(await texts(".wc button"), ["", "", ""]);
  const labels = await driver.executeScript(`return [...document.querySelectorAll(".wc button")].map((b) => b.getAttribute("aria-label"))`);
  assert.deepEqual(labels, ["Minimize", "Maximize", "Close"]);
  await until(async () => {
    const families = await loadedFonts();
    return families.includes("Atkinson Hyperlegible") && families.includes("Gochi Hand");
  }, "the page's fonts");
  const outside = await driver.executeScript(
    `return performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith(location.origin))`,
  );
  assert.deepEqual(outside, [], "the page reached outside its own origin");
  screenshot("frame-first-start.png");
});

test("a course folder dragged onto the window is offered for import, imported, and shown in the rail", async () => {
  const folder = join(process.env.HOME, "Documents", "CS 161 Operating Systems");
  mkdirSync(join(folder, "Lab 1"), { recursive: true });
  writeFileSync(join(folder, "syllabus.txt"), "CS 161: processes, threads, scheduling.\n");
  writeFileSync(join(folder, "Lab 1", "lab1.txt"), "Write a shell.\n");

  // The toast lasts a few seconds; a loaded machine may read the rail first, so the page
  // keeps every toast text it shows.
  await driver.executeScript(`
    window.__toastsSeen = [];
    new MutationObserver(() => {
      for (const toast of document.querySelectorAll(".toast")) {
        const text = toast.textContent;
        if (text && !window.__toastsSeen.includes(text)) window.__toastsSeen.push(text);
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  `);
  await dragOnto(windowId, [folder], async () => {
    const hint = await until(async () => (await texts(".drop-overlay .drop-card"))[0], "the drop overlay");
    assert.equal(hint, "Drop a course folder, or an assignment’s files");
    screenshot("frame-drop.png");
  });

  const rail = await until(async () => {
    const labels = await driver.executeScript(`return [...document.querySelectorAll("nav.rail button")].map((b) => b.getAttribute("aria-label"))`);
    return labels.length > 5 ? labels : null;
  }, "the course in the rail");
  const [name] = rail.splice(1, 1);
  courseName = name;
  assert.match(name, /^C161, CS 161/);
  const shown = name.slice("C161, ".length);
  assert.deepEqual(rail, ["All assignments", "Add a course", "Flashcards", "Library", "Settings"]);
  const course = await driver.findElement(By.css("nav.rail .rail-item.course"));
  assert.equal(await course.getText(), "C161");
  assert.match(await course.getAttribute("class"), /\bactive\b/);
  assert.equal((await texts(".drop-overlay")).length, 0);
  const toast = await until(async () => (await driver.executeScript("return window.__toastsSeen"))[0], "the toast");
  assert.equal(toast, `Added ${shown} · 2 files`);
  await pause(400);
  screenshot("frame.png");
  await assertAccessible(driver, "the frame with a course in the rail");
});

const focused = () =>
  driver.executeScript(`const e = document.activeElement;
    const style = getComputedStyle(e);
    return [e.getAttribute("aria-label") ?? e.textContent, style.outlineStyle, style.outlineColor];`);
const press = (key) => driver.actions().sendKeys(key).perform();
const TAB = "\uE004";
const ENTER = "\uE007";
const DOWN = "\uE015";
const UP = "\uE013";
const END = "\uE010";

test("every control of the frame is reached with Tab and shows a visible focus; the rail is one stop walked with the arrows", async () => {
  await driver.executeScript(`document.activeElement?.blur()`);
  const reached = [];
  for (let i = 0; i < 5; i++) {
    await press(TAB);
    reached.push(await focused());
  }
  for (let i = 0; i < 5; i++) {
    await press(DOWN);
    reached.push(await focused());
  }
  assert.deepEqual(
    reached.map(([label]) => label),
    ["Skip to content", "Minimize", "Maximize", "Close", courseName, "Add a course", "Flashcards", "Library", "Settings", "All assignments"],
  );
  for (const [label, style, color] of reached) {
    assert.equal(style, "solid", `${label} shows no focus ring`);
    assert.equal(color, "rgb(229, 210, 138)", `${label}'s focus ring is not the chalk colour`);
  }
  screenshot("frame-focus.png");
  // Out of the rail with one Tab, onto the screen's first control.
  await press(TAB);
  const [after] = await focused();
  assert.equal(await driver.executeScript(`return document.activeElement.closest(".rail, .titlebar") === null`), true, `${after} is in the frame`);
});

test("with 61 courses, Add a course stays in reach below the list, which fades where it scrolls, and the active course stays in view", async () => {
  const base = join(process.env.HOME, "Documents", "many");
  for (let i = 1; i <= 60; i++) {
    const folder = join(base, `Course ${String(i).padStart(2, "0")}`);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "notes.txt"), `Course ${i}\n`);
    const imported = await bridgeCall(driver, "import_course", { folder });
    assert.ok(imported.result, JSON.stringify(imported));
  }
  // Home's tips, seen: none takes the focus from the heading this checks.
  await driver.executeScript(`const prefs = JSON.parse(localStorage.getItem("ardel.prefs") ?? "{}");
    localStorage.setItem("ardel.prefs", JSON.stringify({ ...prefs, tipsSeen: ["home.go", "home.dots", "home.flip", "home.add"] }));`);
  await driver.navigate().refresh();
  await until(async () => (await texts("nav.rail .rail-item.course")).length === 61, "61 courses in the rail");
  const inView = (css) =>
    driver.executeScript(
      `const item = document.querySelector(arguments[0]).getBoundingClientRect();
      const box = document.querySelector(".rail-courses").getBoundingClientRect();
      const rail = document.querySelector("nav.rail").getBoundingClientRect();
      const within = (outer) => item.top >= outer.top - 1 && item.bottom <= outer.bottom + 1;
      return arguments[1] ? within(box) : within(rail) && item.bottom <= innerHeight;`,
      css,
      css.includes("course"),
    );
  assert.equal(await inView("nav.rail .rail-item.add"), true, "Add a course is out of reach");
  assert.match(await driver.executeScript(`return document.querySelector(".rail-courses").className`), /\bmore-below\b/);
  // From the rail's stop, End and back up over the tools and Add a course: the last course.
  await driver.executeScript(`document.querySelector('nav.rail [tabindex="0"]').focus()`);
  for (const key of [END, UP, UP, UP, UP, ENTER]) await press(key);
  const last = "nav.rail .rail-item.course.active";
  await until(async () => (await driver.findElements(By.css(last))).length === 1, "the last course active");
  assert.match(await driver.findElement(By.css(last)).getAttribute("aria-label"), /Course 60$/);
  await until(() => inView(last), "the active course in view");
  assert.match(await driver.executeScript(`return document.querySelector(".rail-courses").className`), /\bmore-above\b/);
  await until(async () => (await driver.executeScript(`return document.activeElement.tagName`)) === "H1", "the focus on the course's Home");
  assert.equal(await inView("nav.rail .rail-item.add"), true, "Add a course is out of reach");
  screenshot("frame-long-rail.png");
  // A click right after lands where it is aimed: nothing is left scrolling.
  await (await driver.findElement(By.css('nav.rail button[aria-label="Library"]'))).click();
  await until(async () => (await texts(".app h1"))[0] === "Library", "the Library");
  await assertAccessible(driver, "the frame with a long rail");
});
