// A whole study session in the real program, with the scripted stand-in as its AI component:
// an assignment set up through the real commands, the session opened on the Session screen,
// three turns that bring a worked derivation, a diagram and a quiz (the quiz's first try
// failing and tried again), a milestone claimed and completed, and the wrap-up. Screenshots
// of each stage are kept under the artifacts folder, and axe-core checks each of them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assertAccessible } from "./axe.mjs";
import { By, Key, bridgeCall, programWithStandIn, startArdel } from "./session.mjs";
import { pause, until } from "./desktop.mjs";
import { makePng } from "./course_files.mjs";

const PAGE = "ardel://localhost/e2e.html";
const token = "tok-session-run-3b1d";
const director = (blocks, move) => ({ method: "directorStep", times: 1, result: { calls: [], move, blocks } });
// Answers to one request of the student, found by its text (or, for an opening, by the
// milestone it opens), ahead of the run's answers in order.
const answerTo = (context, move, extra = {}) => ({
  method: "directorStep",
  times: 1,
  params: { context },
  result: { calls: [], move, blocks: [] },
  ...extra,
});
const LEFT_QUESTION = "What does the h stand for?";
const SLOW_QUESTION = "Why does the h go away";
const UNDRAWN_QUESTION = "Can you list the rules?";
const THIRD = { request: null, track: { milestone: { title: "Explain it in words" } } };
const script = {
  rules: [
    // Slow enough that the student leaves and comes back while it thinks.
    answerTo({ request: LEFT_QUESTION }, { action: "explain", say: "h is the small step we let shrink to 0." }, { delayMs: 12000 }),
    answerTo({ request: UNDRAWN_QUESTION }, { action: "explain", say: "Here are the rules." }, { result: { calls: [], move: { action: "explain" }, blocks: "nope" } }),
    // Slow enough for the student to type on while it thinks.
    answerTo({ request: SLOW_QUESTION }, { action: "explain", say: "It cancels before the limit is taken." }, { delayMs: 5000 }),
    answerTo({ request: UNDRAWN_QUESTION }, { action: "explain", say: "The power rule, then the chain rule." }),
    answerTo({ request: "I think I'm done with “Check it on a graph”." }, { action: "explain", say: "Show me where the tangent touches, then mark it done." }),
    { method: "directorStep", times: 1, params: { context: THIRD }, error: { kind: "rate_limit", message: "Too many requests. Wait a minute, then try again." } },
    answerTo(THIRD, { action: "explain", say: "Now say in words why the slope is 2x." }),
    { method: "authVerify", result: { token } },
    { method: "account", params: { token }, result: { email: "sam@example.org" } },
    { method: "setupQuestions", result: { calls: [], data: { questions: [], known: {} } } },
    {
      method: "planAssignment",
      result: {
        calls: [],
        plan: {
          scope: {},
          milestones: [
            { title: "Find the derivative of x²", detail: "", doneWhen: "You can say why it is 2x", kind: "build", concepts: ["derivative"] },
            { title: "Check it on a graph", detail: "", doneWhen: "", kind: "build", concepts: ["derivative"] },
            { title: "Explain it in words", detail: "", doneWhen: "", kind: "build", concepts: ["derivative"] },
          ],
        },
      },
    },
    director(
      [
        {
          type: "math",
          id: "s1-0-m1",
          title: "The slope of x²",
          steps: [
            { latex: "\\frac{(x+h)^2 - x^2}{h} = \\frac{2xh + h^2}{h}", note: "expand the square" },
            { latex: "= 2x + h", note: "cancel one h" },
            { latex: "\\lim_{h \\to 0} (2x + h) = 2x", highlight: true },
          ],
        },
      ],
      { action: "explain", say: "Let's find the slope of x² from scratch.", concept: "derivative" },
    ),
    director(
      [
        {
          type: "diagram",
          id: "s1-2-d1",
          kind: "mermaid",
          title: "From a secant to the tangent",
          source: "graph LR; A[Secant through x and x+h] -->|h shrinks| B[Tangent at x]; B --> C[Slope 2x]",
          caption: "As h shrinks, the secant turns into the tangent.",
        },
      ],
      { action: "diagram", say: "Here's the picture.", reply: "Sure, let me draw it." },
    ),
    { method: "directorStep", times: 1, error: { kind: "network", message: "The model took too long to answer." } },
    director(
      [
        {
          type: "quiz",
          id: "s1-4-q1",
          mode: "check",
          question: "What is the slope of $y = x^2$ at $x = 3$?",
          choices: [
            { id: "A", text: "$3$" },
            { id: "B", text: "$6$" },
            { id: "C", text: "$9$" },
          ],
          answer: "B",
          lookAgain: "Use $2x$ with $x = 3$.",
          explanation: "The slope is $2x$, so at $x = 3$ it is $6$.",
        },
      ],
      { action: "quiz", say: "Quick check." },
    ),
    director([], { action: "milestone_done", say: "Yes — you've got it." }),
    director([], { action: "explain", say: "Now let's see the slope on a graph.", tryQuestion: "Q1" }),
    director([], { action: "explain", say: "I can read your graph: the tangent at 3 has slope 6." }),
    {
      method: "reviewWork",
      result: {
        calls: [],
        review: { notes: [{ file: "Problem set 1/My work/answers.txt", line: 3, text: "Say why h may go to 0 only after you cancel.", kind: "fix" }], stillOpen: [] },
      },
    },
    { method: "tidyNotebook", result: { calls: [], notebook: "- The derivative of x² is 2x." } },
    {
      method: "reflect",
      result: {
        calls: [],
        data: {
          did: ["Derived the slope of x² from its difference quotient", "Checked it at x = 3"],
          nextTime: "Graph x² and its tangent at x = 3.",
          notebook: "- The derivative of x² is 2x.",
          plan: "Graph next.",
        },
      },
    },
  ],
};

let driver;
let sessionId;
before(async () => {
  const folder = join(process.env.HOME, "Documents", "MATH 201 Calculus");
  mkdirSync(join(folder, "Problem set 1"), { recursive: true });
  writeFileSync(join(folder, "syllabus.txt"), "MATH 201: limits, derivatives, integrals.\n");
  writeFileSync(join(folder, "Problem set 1", "problems.txt"), "Q1. Differentiate x^2 from first principles.\n");
  mkdirSync(join(folder, "Problem set 1", "My work"), { recursive: true });
  writeFileSync(join(folder, "Problem set 1", "My work", "answers.txt"), "Q1\n((x+h)^2 - x^2) / h = 2x + h\nso the slope is 2x\n");
  driver = await startArdel(programWithStandIn(script));
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  const call = async (command, args) => {
    const answer = await bridgeCall(driver, command, args);
    assert.ok(!answer.error && !answer.failed, `${command}: ${JSON.stringify(answer)}`);
    return answer.result;
  };
  await call("account_verify", { email: "sam@example.org", code: "123456" });
  const { course } = await call("import_course", { folder });
  const [assignment] = await call("list_assignments", { courseId: course.id });
  await call("start_assignment_setup", { assignmentId: assignment.id, fresh: false });
  await call("plan_assignment", { assignmentId: assignment.id });
  const session = await call("start_session", { courseId: course.id, assignmentId: assignment.id, track: "assignment" });
  sessionId = session.id;
  assert.equal(sessionId, 1, "the stand-in's block ids name session 1");
  const route = { name: "session", courseId: course.id, sessionId };
  await driver.get(`${PAGE}?${new URLSearchParams({ view: "app", route: JSON.stringify(route) })}`);
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const screenshot = async (name) => {
  await pause(400);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, name), "0", "0", "1280", "800"]);
};
const script_ = (body, ...args) => driver.executeScript(body, ...args);
const texts = (css) => script_(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const idle = () => until(async () => (await texts(".board-busy")).length === 0 && (await texts(".session-tray textarea:not(:disabled)")).length === 1, "the turn's end");
const button = (name) => driver.findElement(By.xpath(`//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`));
const says = () => texts(".board-say");
/** The page notes where the focus is every 100 ms until `stopFocusNotes` hands the notes back. */
const noteFocus = () =>
  script_(`const notes = (window.__focusNotes = []);
    window.__focusTimer = setInterval(() => {
      const at = document.activeElement;
      notes.push(!at || at === document.body ? "body" : at.getAttribute("aria-label") ?? at.textContent.trim().slice(0, 40));
    }, 100);`);
const focusNotes = () => script_(`return window.__focusNotes.length`);
const stopFocusNotes = () => script_(`clearInterval(window.__focusTimer); return window.__focusNotes`);
/** Notes the focus `count` more times. */
const noteMore = async (count) => {
  const from = await focusNotes();
  await until(async () => (await focusNotes()) >= from + count, "more notes of the focus");
};

test("a new session opens with the director's first move: a worked derivation, under the milestone", async () => {
  await until(async () => (await says()).includes("Let's find the slope of x² from scratch."), "the opening move");
  await idle();
  assert.deepEqual(await texts(".strip .who"), ["Working"]);
  assert.deepEqual(await texts(".milestone-bar .kicker"), ["Milestone 1 of 3"]);
  assert.deepEqual(await texts(".milestone-bar .board-title"), ["Find the derivative of x²"]);
  assert.deepEqual(await texts(".milestone-bar .caption"), ["Done when you can say why it is 2x"]);
  assert.equal(await script_(`return document.querySelectorAll(".is-math .katex").length`), 3);
  assert.deepEqual(await texts(".next-step button"), ["Continue"]);
  assert.deepEqual(await texts(".work-folder .kicker"), ["Your code"]);
  // The first session shows its tips: the question field, then the asks.
  const note = async () => (await texts(".tips .tip-note .text"))[0];
  assert.equal(await until(note, "the first tip"), "Stuck? Ask here, any time, in your own words.");
  await assertAccessible(driver, "the session screen with its first tip");
  await screenshot("session-tips.png");
  await driver.findElement(By.css(".tips .got")).click();
  await until(async () => (await note()) === "Want it another way? Draw it, quiz yourself or say you’re stuck.", "the second tip");
  await driver.findElement(By.css(".tips .got")).click();
  await until(async () => (await texts(".tips")).length === 0, "the tips' end");
  await assertAccessible(driver, "the session screen at its start");
  await screenshot("session-start.png");
});

test("a typed question brings a reply and a drawn diagram", async () => {
  await (await field()).sendKeys("Can you show why the secant turns into the tangent?", Key.ENTER);
  await until(async () => (await says()).includes("Here's the picture."), "the diagram's move");
  await idle();
  assert.deepEqual(await texts(".msg.me .msg-text"), ["Can you show why the secant turns into the tangent?"]);
  assert.deepEqual(await texts(".msg.ardel .msg-text"), ["Sure, let me draw it."]);
  await until(() => script_(`return [...document.querySelectorAll(".is-diagram *")].some((e) => e.shadowRoot?.querySelector("svg"))`), "the drawn diagram");
  assert.deepEqual(await texts(".is-diagram .diagram-error"), []);
  await assertAccessible(driver, "the session screen with a diagram");
  await screenshot("session-diagram.png");
});

test("what is typed while the answer is on its way stays in the field, which keeps the focus (1024 × 680)", async () => {
  await driver.manage().window().setRect({ width: 1024, height: 680 });
  await until(async () => (await script_(`return innerWidth`)) === 1024, "the smaller window");
  await noteFocus();
  await (await field()).sendKeys(SLOW_QUESTION, Key.ENTER);
  await until(async () => (await texts(".board-busy")).length === 1, "the busy line");
  // Typed at the keyboard, wherever the focus is: it has to be in the field still.
  await driver.actions().sendKeys(" and why").perform();
  await driver.actions().sendKeys(Key.ENTER).perform();
  assert.equal(await fieldValue(), " and why");
  assert.equal((await texts(".board-busy")).length, 1, "typed while the answer was on its way");
  await until(async () => (await says()).includes("It cancels before the limit is taken."), "the slow answer");
  await idle();
  await noteMore(15);
  const notes = await stopFocusNotes();
  assert.ok(notes.length >= 30, `${notes.length} notes of the focus`);
  assert.deepEqual(notes.filter((note) => note === "body"), [], "the focus never on the page");
  assert.deepEqual([...new Set(notes)], ["Your message"]);
  assert.equal(await fieldValue(), " and why", "the typing kept");
  assert.equal((await texts(".msg.me .msg-text")).filter((text) => text.includes("and why")).length, 0, "nothing sent while it waited");
  await screenshot("session-typed-while-waiting.png");
  await setField("");
  await driver.manage().window().setRect({ width: 1280, height: 800 });
  await until(async () => (await script_(`return innerWidth`)) === 1280, "the window again");
});

test("a quick ask that fails shows why, and Try again brings the quiz, which the student answers", async () => {
  await button("Quiz me").click();
  const failure = await until(async () => (await texts(".board-failure .status-line"))[0], "the failure");
  assert.equal(failure, "The model took too long to answer.");
  assert.equal((await texts(".msg.me .msg-text")).filter((text) => text === "Quiz me on this.").length, 1, "the ask written before the failure is on the board once");
  await assertAccessible(driver, "the session screen with a failed turn");
  await screenshot("session-failed.png");
  await button("Try again").click();
  await until(async () => (await says()).includes("Quick check."), "the quiz");
  await idle();
  assert.equal((await texts(".msg.me .msg-text")).filter((text) => text === "Quiz me on this.").length, 1);
  await driver.findElement(By.xpath(`//*[contains(@class,"is-quiz")]//*[@role="radio"][.//*[contains(@class,"katex")]][2]`)).click();
  await button("Check").click();
  await until(async () => (await texts(".is-quiz")).some((text) => text.includes("yes")), "the quiz answered");
  await assertAccessible(driver, "the session screen with a quiz");
  await screenshot("session-quiz.png");
});

test("claiming the milestone checks the work, completes the milestone, and the next one opens", async () => {
  await button("I think I'm done").click();
  await until(async () => (await texts(".milestone-done")).length === 1, "the milestone card");
  await idle();
  assert.deepEqual(await texts(".msg.me .msg-text").then((all) => all.at(-1)), "I think I'm done with “Find the derivative of x²”.");
  const check = (await texts(".work-check"))[0];
  assert.match(check, /Checked your files/);
  assert.match(check, /Read answers\.txt \(new\), problems\.txt \(new\)/);
  assert.match(check, /1 new note on your work:/);
  assert.deepEqual(await texts(".check-note .link"), ["answers.txt:3"]);
  assert.deepEqual(await texts(".check-note .note-line"), ["so the slope is 2x"]);
  const card = (await texts(".milestone-done"))[0];
  assert.match(card, /Milestone done/);
  assert.match(card, /Find the derivative of x²/);
  assert.match(card, /Next: Check it on a graph/);
  assert.deepEqual(await texts(".milestone-bar .kicker"), ["Milestone 2 of 3"]);
  assert.deepEqual(await texts(".milestone-bar .board-title"), ["Check it on a graph"]);
  assert.ok((await says()).includes("Now let's see the slope on a graph."));
  assert.deepEqual(await texts(".next-step button"), ["Write Q1 on the pad", "Continue"]);
  await assertAccessible(driver, "the session screen after a milestone");
  await screenshot("session-milestone.png");
});

test("the pad opens from the board, and the working sent from it waits in the question field", async () => {
  await button("Write Q1 on the pad").click();
  const panel = await until(() => driver.findElement(By.css("aside.maths-panel")), "the maths tools");
  const line = await panel.findElement(By.css('input[aria-label="Line 1"]'));
  await line.sendKeys("2x + h");
  await line.sendKeys(Key.ENTER);
  await (await panel.findElement(By.css('input[aria-label="Line 2"]'))).sendKeys("2x");
  await assertAccessible(driver, "the session screen with the maths tools");
  await screenshot("session-tools.png");
  await button("Send to ardel").click();
  const draft = await script_(`return document.querySelector(".session-tray textarea").value`);
  assert.equal(draft, "My working:\n1. 2x + h\n2. 2x");
  await button("Close the maths tools").click();
  await until(async () => (await texts("aside.maths-panel")).length === 0, "the tools closed");
  // The working is the student's to send or change; this run clears it.
  await script_(`const area = document.querySelector(".session-tray textarea");
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, "");
    area.dispatchEvent(new Event("input", { bubbles: true }));`);
});

const field = () => driver.findElement(By.css(".session-tray textarea"));
const fieldValue = () => script_(`return document.querySelector(".session-tray textarea").value`);
const setField = (text) =>
  script_(`const area = document.querySelector(".session-tray textarea");
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, arguments[0]);
    area.dispatchEvent(new Event("input", { bubbles: true }));`, text);
/** Leaves the session by its back button and comes back through Home's "Continue". */
const leaveAndComeBack = async () => {
  await driver.findElement(By.css(".strip button.back")).click();
  await until(async () => (await texts(".session-screen")).length === 0, "the session left");
  await button("All assignments").click();
  await until(async () => (await texts(".home-page")).length > 0, "Home");
  await driver.findElement(By.xpath(`//*[contains(@class,"home-page")]//button[normalize-space()="Continue"]`)).click();
  await until(async () => (await texts(".session-screen .session-column")).length === 1, "the session again");
};

test("a question sent just before leaving shows as running on return through Home, then its answer", async () => {
  await (await field()).sendKeys(LEFT_QUESTION, Key.ENTER);
  await until(async () => (await texts(".board-busy")).length === 1, "the busy line");
  await leaveAndComeBack();
  assert.deepEqual(await texts(".board-busy .busy-line"), ["Thinking about that…"]);
  // The field stays the student's while the answer is on its way.
  assert.equal(await script_(`return document.querySelector(".session-tray textarea").disabled`), false);
  assert.equal((await texts(".msg.me .msg-text")).at(-1), LEFT_QUESTION);
  await screenshot("session-back-while-thinking.png");
  await until(async () => (await says()).includes("h is the small step we let shrink to 0."), "the answer, on the board without a reload");
  await idle();
  assert.equal((await texts(".msg.me .msg-text")).filter((text) => text === LEFT_QUESTION).length, 1);
});

test("an answer the board cannot draw fails the turn with a plain sentence, gives the question back and tries again", async () => {
  await (await field()).sendKeys(UNDRAWN_QUESTION, Key.ENTER);
  const failure = await until(async () => (await texts(".board-failure .status-line"))[0], "the failure");
  assert.equal(failure, "The ardel's answer came back in a form the board can't show. Try again.");
  assert.equal(await fieldValue(), UNDRAWN_QUESTION);
  assert.ok(!(await says()).includes("Here are the rules."));
  await assertAccessible(driver, "the session screen with an answer it cannot draw");
  await button("Try again").click();
  await until(async () => (await says()).includes("The power rule, then the chain rule."), "the answer tried again");
  await idle();
  assert.equal(await fieldValue(), "");
  assert.equal((await texts(".msg.me .msg-text")).filter((text) => text === UNDRAWN_QUESTION).length, 1);
});

test("a message over 20,000 characters is refused in the window and stays in the field, also after leaving", async () => {
  const long = "x".repeat(20001);
  const before = (await texts(".msg.me")).length;
  await setField(long);
  await (await field()).sendKeys(Key.ENTER);
  const refusal = await until(async () => (await texts(".session-tray .field-msg"))[0], "the refusal");
  assert.equal(refusal, "That message is too long. Send up to 20,000 characters at a time.");
  assert.equal((await fieldValue()).length, 20001);
  assert.equal((await texts(".msg.me")).length, before);
  assert.deepEqual(await texts(".board-busy"), []);
  await screenshot("session-too-long.png");
  // The unsent draft waits for the student's return.
  await leaveAndComeBack();
  await until(async () => (await fieldValue()).length === 20001, "the draft kept");
  await setField("");
  await until(async () => (await texts(".session-tray .field-msg")).length === 0, "the refusal gone with the text");
});

test("a confirmed claim whose next opening is rate-limited is tried again as that opening", async () => {
  await noteFocus();
  await button("I think I'm done").click();
  await until(async () => (await says()).includes("Show me where the tangent touches, then mark it done."), "the director's answer to the claim");
  await idle();
  // What the student does next has the focus: marking the milestone done.
  await until(async () => (await script_(`return document.activeElement.getAttribute("aria-label")`)) === "Mark milestone done", "the focus on Mark milestone done");
  await noteMore(10);
  const notes = await stopFocusNotes();
  assert.deepEqual(notes.filter((note) => note === "body"), [], "the focus never on the page");
  assert.equal(notes.at(-1), "Mark milestone done");
  await button("Mark milestone done").click();
  const failure = await until(async () => (await texts(".board-failure .status-line"))[0], "the failed opening");
  assert.equal(failure, "Too many requests. Wait a minute, then try again.");
  await until(async () => (await texts(".milestone-bar .kicker"))[0] === "Milestone 3 of 3", "the next milestone");
  assert.ok((await texts(".milestone-done")).some((card) => card.includes("Next: Explain it in words")));
  await button("Try again").click();
  await until(async () => (await says()).includes("Now say in words why the slope is 2x."), "the next milestone's opening");
  await idle();
  assert.equal((await texts(".msg.me .msg-text")).at(-1), "Mark this milestone done.");
  assert.deepEqual(await texts(".milestone-bar .board-title"), ["Explain it in words"]);
});

test("at the smallest window the tray and the strip keep every control in view", async () => {
  await driver.manage().window().setRect({ width: 1024, height: 680 });
  await until(async () => (await script_(`return innerWidth`)) === 1024, "the smaller window");
  const cut = await script_(`const width = innerWidth, height = innerHeight;
    return [...document.querySelectorAll(".strip button, .session-tray button, .session-tray textarea")]
      .filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.top < 0 || r.right > width || r.bottom > height; })
      .map((e) => e.getAttribute("aria-label") ?? e.textContent);`);
  assert.deepEqual(cut, []);
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, "session-small-window.png"), "0", "0", "1024", "680"]);
  await driver.manage().window().setRect({ width: 1280, height: 800 });
  await until(async () => (await script_(`return innerWidth`)) === 1280, "the window again");
});

test("a pasted picture waits in the tray and goes as a photo-only turn", async () => {
  const png = makePng(240, 160).toString("base64");
  await script_(`const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], "graph.png", { type: "image/png" }));
    document.querySelector(".session-tray textarea").dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));`, png);
  await until(async () => (await script_(`return document.querySelectorAll(".photo-tray img").length`)) === 1, "the photo in the tray");
  assert.equal(await script_(`return document.querySelector(".session-tray textarea").placeholder`), "Say what you want checked, or just press Enter…");
  await assertAccessible(driver, "the session screen with a photo waiting");
  await screenshot("session-photo.png");
  await (await driver.findElement(By.css(".session-tray textarea"))).sendKeys(Key.ENTER);
  await until(async () => (await says()).includes("I can read your graph: the tangent at 3 has slope 6."), "the answer to the photo");
  await idle();
  assert.deepEqual((await texts(".msg.me .msg-text")).at(-1), "Here's my work.");
  assert.equal(await script_(`return document.querySelectorAll(".msg.me img").length`), 1);
  assert.equal(await script_(`return document.querySelectorAll(".photo-tray img").length`), 0);
});

test("ending the session shows the wrap-up with the reflection", async () => {
  await button("End session").click();
  await until(async () => (await texts(".wrap-up > h2")).length === 1, "the wrap-up");
  assert.deepEqual(await texts(".strip .who"), ["Session done"]);
  const line = (await texts(".wrap-up > .body"))[0];
  assert.match(line, /^\d+ minutes? on .+ · 1 of 1 checks right$/);
  assert.deepEqual(await texts(".did-list li"), ["Derived the slope of x² from its difference quotient", "Checked it at x = 3"]);
  assert.deepEqual(await texts(".wrap-up .board-note"), ["Graph x² and its tangent at x = 3."]);
  assert.deepEqual(await texts(".session-tray"), []);
  await assertAccessible(driver, "the wrap-up");
  await screenshot("session-wrap-up.png");
  const view = await bridgeCall(driver, "session_view", { sessionId });
  assert.ok(view.result.endedAt !== null);
});

test("a session closed without a wrap-up is read-only and offers a new one; one that is gone says so", async () => {
  const { courseId, assignmentId } = (await bridgeCall(driver, "session_view", { sessionId })).result;
  const closing = (await bridgeCall(driver, "start_session", { courseId, assignmentId, track: "assignment" })).result;
  // A course session started now ends the assignment's open one, without a summary.
  await bridgeCall(driver, "start_session", { courseId, assignmentId: null, track: "course" });
  const open = (route) => driver.get(`${PAGE}?${new URLSearchParams({ view: "app", route: JSON.stringify(route) })}`);
  await open({ name: "session", courseId, sessionId: closing.id });
  await until(async () => (await texts(".session-closed .body"))[0] === "This session has ended, so nothing more can be added to it.", "the closed session");
  assert.deepEqual(await texts(".session-tray"), []);
  assert.deepEqual(await texts(".strip .who"), ["Session closed"]);
  await assertAccessible(driver, "a closed session");
  await screenshot("session-closed.png");
  await open({ name: "session", courseId, sessionId: 999 });
  await until(async () => (await texts(".empty .board-note"))[0] === "This session is no longer here.", "the missing session");
  await assertAccessible(driver, "a session that is gone");
  await screenshot("session-gone.png");
});
