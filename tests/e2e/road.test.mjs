// The student's whole road through the real program: the real AI component (ardel-core)
// against loopback mocks of the maker's service and the model provider (e2e_road_mocks), a
// throwaway home and keyring, the window driven only as a student drives it (visible texts,
// roles and accessible names, keys, clicks and drags). With ROAD_FAULTS=1 the same road meets
// faults on the way (a wrong code, a rate limit, an answer that does not fit, the AI component
// killed in the middle of a turn, the course folder renamed); each shows a plain sentence,
// keeps what was done, and the road goes on after a retry. Afterwards the database holds
// exactly the road's rows. Every step is pictured under <build>/artifacts/e2e/road[-faults]/,
// and the closing figures (wall time, the program's own time, the largest memory) are
// printed and kept there as figures.json.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeDocx, makePdf, makePng } from "./course_files.mjs";
import { dragOnto, until, windowsNamed } from "./desktop.mjs";
import { Meter, killComponent, programAt, programProcesses, query } from "./road_program.mjs";
import { RoadService, account } from "./road_service.mjs";
import { Clock, Student } from "./road_student.mjs";
import { startArdel } from "./session.mjs";

const faults = process.env.ROAD_FAULTS === "1";
const artifacts = join(process.env.ARDEL_ARTIFACTS, faults ? "road-faults" : "road");
const documents = join(process.env.HOME, "Documents");
const courseFolder = join(documents, "BIO 110 Cell Biology");
const movedFolder = join(documents, "BIO 110 (old)");
const photo = join(process.env.HOME, "Pictures", "osmosis sketch.png");

/** The course as the student keeps it: a syllabus (PDF) and two assignment folders, one with
 * a Word brief and one with a text file. */
async function writeCourse() {
  mkdirSync(join(courseFolder, "Osmosis Lab"), { recursive: true });
  mkdirSync(join(courseFolder, "Inheritance Set"), { recursive: true });
  writeFileSync(
    join(courseFolder, "Syllabus.pdf"),
    makePdf("BIO 110 Cell Biology: Syllabus", [
      "Unit 1: Cells and membranes (osmosis, the cell membrane).",
      "Unit 2: Inheritance (alleles, Punnett squares).",
      "Osmosis lab report, 20%. Inheritance problem set, 15%.",
    ]),
  );
  writeFileSync(
    join(courseFolder, "Osmosis Lab", "Lab brief.docx"),
    await makeDocx([
      { heading: "Osmosis lab report" },
      "Soak potato slices in salt water of three strengths and weigh them after an hour.",
      "Explain why the slices in salt water lost mass.",
    ]),
  );
  writeFileSync(
    join(courseFolder, "Inheritance Set", "problems.txt"),
    "Five Punnett-square problems on one- and two-gene crosses.\n",
  );
  mkdirSync(join(process.env.HOME, "Pictures"), { recursive: true });
  writeFileSync(photo, makePng());
}

let service;
let meter;
let driver;
let student;
const clock = new Clock();
let roadStarted;
let launcher;
let broken = false;

async function openProgram() {
  driver = await startArdel(launcher);
  const windowId = await until(() => windowsNamed("^Ardel$")[0] ?? null, "the window");
  const shots = student?.shot ?? 0;
  student = new Student(driver, windowId, artifacts, clock);
  student.shot = shots;
}
/** One stage of the road; once one fails, the later ones say so instead of running. */
function stage(title, body) {
  test(title, async (t) => {
    if (broken) return t.skip("an earlier stage of the road failed");
    try {
      await body();
    } catch (error) {
      broken = true;
      await student?.screenshot("failed").catch(() => {});
      const text = await student?.pageText().catch(() => null);
      if (text) writeFileSync(join(artifacts, "failed.txt"), text);
      throw error;
    }
  });
}

before(async () => {
  rmSync(artifacts, { recursive: true, force: true });
  await writeCourse();
  service = await RoadService.start(join(process.env.HOME, "road-requests.jsonl"));
  launcher = programAt(service.url);
  meter = new Meter();
  roadStarted = performance.now();
  await openProgram();
});

after(async () => {
  await driver?.quit().catch(() => {});
  meter?.stop();
  await service?.stop();
  if (!meter || broken) return;
  const figures = {
    road: faults ? "with faults" : "plain",
    wallSeconds: Math.round((performance.now() - roadStarted) / 100) / 10,
    programSeconds: Math.round(clock.total() / 100) / 10,
    steps: clock.steps.map((s) => ({ name: s.name, ms: Math.round(s.ms) })),
    processes: meter.figures(),
  };
  writeFileSync(join(artifacts, "figures.json"), `${JSON.stringify(figures, null, 2)}\n`);
  const p = figures.processes;
  console.log(
    `# road (${figures.road}): ${figures.wallSeconds} s wall, ${figures.programSeconds} s waiting on the program; ` +
      `largest memory: ardel ${p.program?.peakMb} MB, ardel-core ${p.components?.peakMb} MB, ` +
      `WebKit ${p.webkit?.peakMb} MB; processor time: ardel ${p.program?.cpuSeconds} s, ` +
      `ardel-core ${p.components?.cpuSeconds} s (${p.components?.processes} runs), WebKit ${p.webkit?.cpuSeconds} s`,
  );
});

stage("signing in with the code sent to the student's e-mail", async () => {
  await student.headingIs("Welcome to Ardel");
  await student.type("Email", account.email);
  await student.screenshot("signin-email");
  await student.step(
    "send the code",
    () => student.press("Send code"),
    () => student.headingIs("Check your email"),
  );
  if (faults) {
    await student.type("Sign-in code", "111111");
    await student.step(
      "a wrong code",
      () => student.press("Sign in"),
      () => student.reads("That code didn't work. Ask for a new code and try again."),
    );
    await student.screenshot("signin-wrong-code");
    const box = await student.sees("textbox", "Sign-in code");
    await box.clear();
  }
  await student.type("Sign-in code", account.code);
  await student.screenshot("signin-code");
  await student.step(
    "sign in",
    () => student.press("Sign in"),
    () => student.headingIs("Hi, I’m your ardel."),
  );
  const verified = service.requests().filter((r) => r.path === "/v1/auth/verify");
  assert.deepEqual(
    verified.map((r) => [r.code, r.status]),
    faults
      ? [
          ["111111", 401],
          [account.code, 200],
        ]
      : [[account.code, 200]],
  );
});

stage("the first start, then the course folder dropped in", async () => {
  await student.screenshot("first-start-welcome");
  await student.press("Set up my desk");
  await student.headingIs("What do your classes ask you to do?");
  await student.press(/^Writing/);
  await student.press(/^Problem sets/);
  await student.screenshot("first-start-work");
  await student.press("Continue");
  await student.headingIs("Where should your course files live?");
  await student.press(/^I keep my own folders/);
  await student.screenshot("first-start-folders");
  await student.press("Continue");
  await student.headingIs("How should your board look?");
  await student.press(/^Match my course/);
  await student.press("Continue");
  await student.headingIs("Now, your first course");
  await student.screenshot("first-start-course");

  await student.step(
    "import the course folder",
    () => dragOnto(student.windowId, [courseFolder]),
    () => student.reads("Added BIO 110 · 3 files"),
    { watching: true },
  );
  await student.sees("button", /BIO 110/);
  await student.screenshot("home-after-import");
  const [course] = query("SELECT name, code, folder FROM courses");
  assert.deepEqual(course, { name: "BIO 110", code: "BIO 110", folder: courseFolder });
  assert.deepEqual(
    query("SELECT name, folder FROM assignments ORDER BY folder").map((a) => a.folder),
    ["Inheritance Set", "Osmosis Lab"],
  );
});

stage("reading the course, and a rescan of the folder the student renamed", async () => {
  await student.press("Course");
  await student.reads("I haven't read this course yet");
  await student.screenshot("course-unread");
  await student.step(
    "read the course",
    () => student.press("Read my course"),
    () => student.reads("Read 2 units, 2 deadlines and 2 assignments"),
    { watching: true },
  );
  await student.reads("Cells and membranes");
  await student.reads("Osmosis lab report");
  await student.screenshot("course-read");
  assert.deepEqual(
    ["readSyllabus", "readAssignment"].map((m) => service.modelCalls(m).length),
    [1, 2],
  );
  if (!faults) return;
  renameSync(courseFolder, movedFolder);
  await student.step(
    "rescan the renamed folder",
    () => student.press("Rescan folder"),
    () => student.reads(`${courseFolder} isn't a folder I can open`),
    { watching: true },
  );
  await student.screenshot("course-folder-renamed");
  await student.reads("Cells and membranes"); // what was read stays
  renameSync(movedFolder, courseFolder);
  await student.step(
    "rescan the folder named back",
    () => student.press("Rescan folder"),
    () => student.reads("Rescanned · 3 files"),
    { watching: true },
  );
  await student.screenshot("course-folder-back");
});

stage("opening the lab, setting it up and planning it", async () => {
  await student.press(/^Osmosis Lab/);
  await student.reads("Osmosis Lab");
  await student.screenshot("assignment");
  const questions = "How long should the report be?";
  if (faults) {
    await service.fault("rate_limit", "setupQuestions");
    await student.step(
      "setup questions, rate-limited",
      () => student.press("Set up"),
      () => student.reads("The model is busy right now. Wait a minute and try again."),
    );
    await student.reads("That didn’t work");
    await student.screenshot("setup-rate-limited");
  }
  await student.step(
    "the setup questions",
    () => student.press(faults ? "Try again" : "Set up"),
    () => student.reads(questions),
  );
  await student.screenshot("setup-question-1");
  await student.step(
    "a choice answered",
    () => student.press(/About 1000 words/),
    () => student.reads("Which results did your group record?"),
  );
  await student.type("Your answer", "Masses at 0%, 5% and 10% salt after an hour.");
  await student.screenshot("setup-question-2");
  const scope = "A lab report of about 1000 words.";
  if (faults) {
    await service.fault("misfit", "planAssignment");
    const said = await student.step(
      "a plan that does not fit",
      () => student.press("Make my plan"),
      () => student.reads(/The model's answer didn't fit[^\n]*/),
    );
    assert.match(said, /Try again\.$/);
    await student.screenshot("setup-plan-misfit");
  }
  await student.step(
    "the plan",
    () => student.press(faults ? "Try again" : "Make my plan"),
    () => student.reads(scope),
  );
  await student.reads("Explain osmosis in your own words");
  await student.screenshot("setup-plan");
  await student.press("Looks right");
  await student.missing("dialog", /^Set up/);
  await student.screenshot("assignment-planned");
});

stage(
  "a study session on the lab: three turns, one with a photo, one claiming the milestone, which is confirmed",
  async () => {
    await student.step(
      "the opening move",
      () => student.press("Work on this"),
      () => student.reads("Let's start with osmosis."),
    );
    await student.screenshot("session-opening");

    const answered = "Good question. Let's look at it on the board.";
    await student.type("Your message", "Why does the potato lose mass?");
    if (faults) {
      await service.fault("rate_limit", "directorStep");
      await student.step(
        "a typed turn, rate-limited",
        () => student.enter("Your message"),
        () => student.reads("The model is busy right now. Wait a minute and try again."),
      );
      await student.screenshot("session-rate-limited");
    }
    await student.step(
      "a typed turn",
      () => (faults ? student.press("Try again") : student.enter("Your message")),
      () => student.reads(answered),
    );
    await student.screenshot("session-turn-typed");

    await student.step(
      "a photo dropped in",
      () => dragOnto(student.windowId, [photo]),
      () => student.sees("img", "Photo 1 of your work"),
    );
    await student.screenshot("session-photo-waiting");
    const looked = "Thanks for the photo. Let's go through it.";
    if (faults) {
      await service.fault("hold", "directorStep");
      await student.enter("Your message");
      await student.until(
        () => service.modelCalls("directorStep").some((call) => call.fault === "hold"),
        "the photo turn's call",
      );
      await student.step(
        "the AI component killed mid-turn",
        () => killComponent(),
        () => student.reads("The AI component stopped unexpectedly. Try again."),
      );
      await student.screenshot("session-component-killed");
    }
    await student.step(
      "the photo turn",
      () => (faults ? student.press("Try again") : student.enter("Your message")),
      () => student.reads(looked),
    );
    assert.equal(service.modelCalls("directorStep").at(-1).images, 1, "the photo did not reach the model");
    await student.reads("Here's my work.");
    await student.screenshot("session-turn-photo");

    await student.step(
      "claim the milestone",
      () => student.press("I think I'm done"),
      () => student.reads(/Milestone done/i),
    );
    await student.reads("Next: Write the method and results");
    await student.screenshot("session-milestone-done");

    await student.step(
      "end the session",
      () => student.press("End session"),
      () => student.reads("That's enough for now"),
    );
    await student.reads("Write up the method and results.");
    await student.screenshot("session-wrap-up");
  },
);

stage("reviewing the flashcards the session made", async () => {
  await student.press("Review cards");
  await student.reads("4 due");
  await student.screenshot("cards");
  for (let rated = 1; rated <= 4; rated += 1) {
    await student.press("Show answer");
    if (rated === 1) await student.screenshot("cards-answer");
    await student.step(
      "rate a card",
      () => student.press("Good"),
      () => student.reads(`${4 - rated} due · ${rated} done`),
    );
  }
  await student.reads("All caught up");
  await student.screenshot("cards-done");
});

stage("the program started again finds everything still there", async () => {
  await driver.quit();
  driver = null;
  await until(() => programProcesses().program.length === 0, "the program's end");
  await student.step("start again", openProgram, () => student.sees("button", /BIO 110/));
  assert.equal(await student.find("heading", "Welcome to Ardel"), null, "signed out by the restart");
  // Home leads with the lab, on its next milestone, the first of three done.
  await student.reads("Write the method and results");
  await student.sees("list", "Plan: 1 of 3 done");
  await student.screenshot("restarted-home");
  await student.press(/BIO 110/);
  await student.press("Study");
  // The session's four cards, reviewed, are not due again yet.
  await student.reads("Cards from your study sessions come back here just before you'd forget them.");
  await student.screenshot("restarted-study-board");
});

stage("the database holds exactly the road's rows", async () => {
  assert.equal(programProcesses().program.length, 1, "the program is not running");
  assert.deepEqual(query("PRAGMA integrity_check"), [{ integrity_check: "ok" }]);
  const rows = (sql) => query(sql).map((row) => Object.values(row).join(" | "));

  assert.deepEqual(rows("SELECT name, code, folder FROM courses"), [`BIO 110 | BIO 110 | ${courseFolder}`]);
  assert.deepEqual(rows("SELECT title, code, term, read_at > 0 FROM course_meta"), [
    "Cell Biology | BIO 110 | Spring 2027 | 1",
  ]);
  assert.deepEqual(rows("SELECT rel_path, is_syllabus FROM files ORDER BY rel_path"), [
    "Inheritance Set/problems.txt | 0",
    "Osmosis Lab/Lab brief.docx | 0",
    "Syllabus.pdf | 1",
  ]);
  assert.deepEqual(rows("SELECT title FROM units ORDER BY position"), ["Cells and membranes", "Inheritance"]);
  assert.deepEqual(
    rows("SELECT c.name FROM concepts c JOIN units u ON u.id = c.unit_id ORDER BY u.position, c.position"),
    ["cell membrane", "osmosis", "alleles", "Punnett squares"],
  );
  assert.deepEqual(
    rows(`SELECT a.name, json_array_length(a.questions), s.title FROM assignments a
          LEFT JOIN assessments s ON s.id = a.assessment_id ORDER BY a.folder`),
    ["Inheritance Set | 0 | Inheritance problem set", "Osmosis Lab | 1 | Osmosis lab report"],
  );
  assert.deepEqual(rows("SELECT count(*) FROM assessments"), ["2"]);

  // Every model call the provider answered is in the ledger, once, under its purpose.
  const answered = service.modelCalls().filter((call) => call.fault !== "hold");
  assert.equal(query("SELECT count(*) AS n FROM model_calls")[0].n, answered.length);
  assert.deepEqual(rows("SELECT purpose, route, ok, count(*) FROM model_calls GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"), [
    "doodles | generator | 1 | 1",
    "ingest | reader | 1 | 3",
    // Tidying the notebook once the first milestone was done.
    "milestone | reflection | 1 | 1",
    // The work check the claim asked for, judged since the brief asks a question.
    "review | generator | 1 | 1",
    "review | judge | 1 | 1",
    // The rate-limited turn: each of the component's four tries.
    ...(faults ? ["session | director | 0 | 4"] : []),
    // The opening move, the typed and the photo turn (whose killed try never reported back),
    // the answer to the claim and the next milestone's opening, each judged.
    "session | director | 1 | 5",
    "session | judge | 1 | 5",
    "session | reflection | 1 | 1",
    // With faults, the rate-limited questions and the plan that did not fit, with its
    // correction, before the questions and the plan that worked.
    ...(faults ? ["setup | director | 0 | 4", "setup | director | 1 | 4"] : ["setup | director | 1 | 2"]),
    "setup | judge | 1 | 1",
  ]);

  // The lab set up with the student's two answers and planned into three milestones, the first
  // done in the session.
  assert.deepEqual(
    rows(`SELECT a.name, json_extract(s.answers, '$.length'), json_extract(s.answers, '$.data'),
          json_extract(s.scope, '$.summary'), s.planned_at > 0
          FROM assignment_setup s JOIN assignments a ON a.id = s.assignment_id`),
    [
      "Osmosis Lab | About 1000 words | Masses at 0%, 5% and 10% salt after an hour. | A lab report of about 1000 words. | 1",
    ],
  );
  assert.deepEqual(
    rows(`SELECT m.title, m.status, m.done_at IS NOT NULL FROM milestones m
          JOIN assignments a ON a.id = m.assignment_id WHERE a.name = 'Osmosis Lab' ORDER BY m.position`),
    [
      "Explain osmosis in your own words | done | 1",
      "Write the method and results | todo | 0",
      "Write the discussion | todo | 0",
    ],
  );
  assert.equal(query("SELECT count(*) AS n FROM milestones")[0].n, 3);

  // One session on the lab's track, ended with the reflection's summary. Its board: the
  // opening move, the typed turn, the photo turn, the claim with the work check it asked for
  // and the director's confirmation, then the next milestone's opening; a failed try left no
  // item of its own.
  assert.deepEqual(
    rows(`SELECT s.track, a.name, s.ended_at >= s.started_at, json_extract(s.summary, '$.cardsAdded'),
          json_extract(s.summary, '$.nextTime'), s.plan FROM sessions s JOIN assignments a ON a.id = s.assignment_id`),
    ["assignment | Osmosis Lab | 1 | 4 | Write up the method and results. | Start with the results table."],
  );
  assert.deepEqual(
    rows(`SELECT key, json_extract(move, '$.action'), coalesce(say, json_extract(move, '$.text'), ''),
          json_array_length(blocks), json_array_length(json_extract(move, '$.photos')),
          json_extract(move, '$.milestoneId') FROM board_items ORDER BY position`),
    [
      "s1-0 |  | Let's start with osmosis. | 2 |  | 1",
      "s1-1 | student | Why does the potato lose mass? | 0 |  | ",
      "s1-2 |  | Good question. Let's look at it on the board. | 2 |  | 1",
      "s1-3 | student | Here's my work. | 0 | 1 | ",
      "s1-4 |  | Thanks for the photo. Let's go through it. | 2 |  | 1",
      "s1-5 | student | I think I'm done with “Explain osmosis in your own words”. | 0 |  | ",
      "s1-6 | work_check |  | 0 |  | ",
      "s1-7 | milestone_done | Yes, that explanation holds up. Well done. | 0 |  | 1",
      "s1-8 |  | Let's start with osmosis. | 2 |  | 2",
    ],
  );
  // A card for each flashcard block of the board, on its item.
  assert.deepEqual(
    rows("SELECT substr(id, 1, 4), concept, front FROM cards ORDER BY id"),
    ["s1-0", "s1-2", "s1-4", "s1-8"].map((item) => `${item} | osmosis | What moves in osmosis?`),
  );
  // Each try of a turn records the student's request; the claim, its check and the
  // confirmation follow.
  assert.deepEqual(
    rows(
      "SELECT kind, coalesce(json_extract(payload, '$.text'), json_extract(payload, '$.milestone'), '') FROM events ORDER BY id",
    ),
    [
      "request | Why does the potato lose mass?",
      ...(faults ? ["request | Why does the potato lose mass?"] : []),
      "request | Here's my work.",
      ...(faults ? ["request | Here's my work."] : []),
      "request | I think I'm done with “Explain osmosis in your own words”.",
      "done_claim | Explain osmosis in your own words",
      "work_check | ",
      "milestone_done | Explain osmosis in your own words",
    ],
  );
  assert.deepEqual(rows("SELECT text FROM notebooks"), ["- can explain osmosis"]);
  // Each card rated "good" once, so it comes back later.
  assert.deepEqual(rows("SELECT DISTINCT reps, lapses, due_at > unixepoch() FROM cards"), ["1 | 0 | 1"]);
});
