// The board and the file viewers in the real program, on the end-to-end page: a board of
// every block type, and a text file with notes, a PDF, a picture and a Word document from a
// course the test imports through the real commands. Screenshots are kept under artifacts.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, bridgeCall, startArdel } from "./session.mjs";
import { pause, until } from "./desktop.mjs";
import { makeDocx, makePdf, makePng } from "./course_files.mjs";

const PAGE = "ardel://localhost/e2e.html";
let driver;
before(async () => {
  const folder = join(process.env.HOME, "Documents", "MATH 201 Calculus");
  mkdirSync(folder, { recursive: true });
  const code = ["def slope(f, x, h=1e-6):", '    """The slope of f at x."""', "    return (f(x + h) - f(x)) / h", "", "", "def area(f, a, b, n=1000):", "    width = (b - a) / n", "    return sum(f(a + i * width) for i in range(n)) * width", "", "print(slope(lambda x: x * x, 3))"];
  writeFileSync(join(folder, "derivative.py"), code.join("\n") + "\n");
  writeFileSync(join(folder, "week 3 notes.pdf"), makePdf("Week 3: Derivatives", ["The derivative is the slope of the tangent line.", "Power rule: d/dx x^n = n x^(n-1)", "Chain rule: (f(g(x)))' = f'(g(x)) g'(x)"]));
  writeFileSync(join(folder, "parabola.png"), makePng());
  writeFileSync(join(folder, "empty.pdf"), "");
  writeFileSync(join(folder, "essay.pdf"), "My essay on limits, saved as text with a .pdf name.\n");
  writeFileSync(join(folder, "damaged.pdf"), "%PDF-1.7\n1 0 obj << /Type /Catalog broken");
  writeFileSync(
    join(folder, "lab report.docx"),
    await makeDocx([
      { heading: "Lab report: rates of change" },
      "We measured the height of a falling ball every tenth of a second.",
      { table: [["Time (s)", "Height (m)"], ["0.0", "10.0"], ["0.5", "8.8"]] },
      "The average speed between 0 and 0.5 seconds is 2.4 metres per second.",
      "So the ball speeds up as it falls.",
    ]),
  );
  driver = await startArdel();
  await until(async () => (await bridgeCall(driver, "list_courses")).result, "the program's commands");
  const imported = await bridgeCall(driver, "import_course", { folder });
  assert.ok(imported.result, JSON.stringify(imported));
});
after(async () => {
  await driver?.quit().catch(() => {});
});

const screenshot = async (name) => {
  await pause(300);
  const file = join(process.env.ARDEL_ARTIFACTS, name);
  execFileSync(process.env.SCREEN_GRAB, [file, "0", "0", "1280", "800"]);
  return file;
};
const open = (query) => driver.get(`${PAGE}?${new URLSearchParams(query)}`);
const script = (body, ...args) => driver.executeScript(body, ...args);
const texts = (css) => script(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)`, css);
const note = (id, line, kind, text, lineText = "") => ({ id, relPath: "", line, lineText, text, kind, status: "open", createdAt: 0 });

test("a board of every block type shows, its diagrams drawn", async () => {
  await open({ view: "board" });
  await until(async () => (await script(`return document.querySelectorAll(".board-column > *").length`)) === 11 && (await texts(".mermaid-wait")).length === 0, "the board");
  assert.deepEqual(await texts(".is-unreadable"), [], "a sample block was not shown");
  assert.ok(await script(`return document.querySelector(".katex") !== null`), "no typeset maths");
  assert.ok(await script(`return [...document.querySelectorAll("*")].some((e) => e.shadowRoot && e.shadowRoot.querySelector("svg"))`), "no drawn diagram");
  await screenshot("board.png");
  const height = await script(`return document.querySelector(".e2e-page").scrollHeight`);
  for (let at = 700, shot = 2; at < height && shot <= 4; at += 700, shot++) {
    await script(`document.querySelector(".e2e-page").scrollTop = arguments[0]`, at);
    await screenshot(`board-${shot}.png`);
  }
});

test("a text file shows its numbered lines with every note, and the notes it cannot place above", async () => {
  const notes = [note(1, 3, "fix", "A step of 1e-6 loses digits; the central difference is steadier."), note(2, 3, "good", "Right formula for the forward difference."), note(3, 8, "good", "A clear Riemann sum."), note(4, 0, "fix", "Add a test for slope at a corner.")];
  await open({ view: "file", name: "derivative.py", notes: JSON.stringify(notes) });
  await until(async () => (await texts(".ln[data-line]")).length === 10, "the text lines");
  const under3 = await script(`const out = []; let e = document.querySelector('.ln[data-line="3"]').nextElementSibling;
    for (; e && e.classList.contains("ln-note"); e = e.nextElementSibling) out.push(e.textContent); return out;`);
  assert.deepEqual(under3, [notes[0].text, notes[1].text]);
  assert.deepEqual(await texts(".ln-unplaced .ln-note"), [notes[3].text]);
  assert.deepEqual(await texts(".viewer-readonly"), ["Read-only"]);
  await screenshot("viewer-text.png");
});

test("a PDF shows in a frame on the asset protocol", async () => {
  await open({ view: "file", name: "week 3 notes.pdf" });
  const src = await until(() => script(`return document.querySelector("iframe.viewer-pdf")?.getAttribute("src")`), "the PDF frame");
  assert.match(src, /^asset:\/\/localhost\/.*week%203%20notes\.pdf$/);
  // The asset frame holds WebKit's PDF viewer in a frame of its own.
  await driver.switchTo().frame(await driver.findElement(By.css("iframe.viewer-pdf")));
  await driver.switchTo().frame(await until(() => driver.findElement(By.css("iframe")), "the PDF viewer"));
  const probe = `const page = document.querySelector('.page[data-loaded="true"]'); return page ? page.querySelectorAll("canvas").length : null`;
  assert.equal(await until(() => driver.executeScript(probe), "the PDF page drawn", 30000), 1);
  await driver.switchTo().defaultContent();
  await screenshot("viewer-pdf.png");
});

test("an empty PDF and a file that is no PDF inside say why; a damaged PDF still reaches WebKit's viewer", async () => {
  const refusals = [
    ["empty.pdf", "empty.pdf is empty, so there's nothing to show."],
    ["essay.pdf", "essay.pdf isn't a PDF inside, so I can't show it. Open it from its folder to see what it is."],
  ];
  for (const [name, sentence] of refusals) {
    await open({ view: "file", name });
    const shown = await until(() => script(`return document.querySelector(".viewer-body .empty")?.textContent ?? null`), `why ${name} is not shown`);
    assert.equal(shown, `Can't show ${name}${sentence}`);
    assert.equal(await script(`return document.querySelector("iframe") === null`), true, `${name} reached a frame`);
    await screenshot(`viewer-pdf-refused-${name.replace(".pdf", "")}.png`);
  }
  await open({ view: "file", name: "damaged.pdf" });
  const src = await until(() => script(`return document.querySelector("iframe.viewer-pdf")?.getAttribute("src")`), "the damaged PDF's frame");
  assert.match(src, /^asset:\/\/localhost\/.*damaged\.pdf$/);
});

test("a picture shows from the asset protocol", async () => {
  await open({ view: "file", name: "parabola.png" });
  const size = await until(() => script(`const img = document.querySelector(".viewer-picture img"); return img && img.complete && img.naturalWidth ? [img.naturalWidth, img.getAttribute("src"), img.alt] : null`), "the picture");
  assert.equal(size[0], 480);
  assert.match(size[1], /^asset:\/\/localhost\//);
  assert.equal(size[2], "parabola.png");
  await screenshot("viewer-picture.png");
});

test("a Word document converts from read_file_bytes, with its notes after the paragraphs they quote", async () => {
  const notes = [note(1, 2, "good", "Good: you say what you measured and how often.", "We measured the height of a falling ball every tenth of a second."), note(2, 4, "fix", "Show the subtraction: (10.0 − 8.8) / 0.5.", "The average speed between 0 and 0.5 seconds is 2.4 metres per second."), note(3, 9, "fix", "Say which units the table uses.", "0.5"), note(4, 12, "fix", "Add a conclusion about acceleration.", "a paragraph that is not there")];
  await open({ view: "file", name: "lab report.docx", notes: JSON.stringify(notes) });
  await until(async () => (await texts(".docx-page h1")).length === 1, "the converted document");
  const requests = await script(`return performance.getEntriesByType("resource").map((e) => e.name).filter((n) => n.startsWith("asset:"))`);
  assert.deepEqual(requests, [], "the document was fetched from an asset address");
  assert.deepEqual(await texts(".docx-page:not(.docx-unplaced) .docx-ardel-note"), [notes[0].text, notes[2].text, notes[1].text]);
  assert.equal(await script(`return document.querySelector(".docx-page table").nextElementSibling.textContent`), notes[2].text);
  assert.deepEqual(await texts(".docx-unplaced .docx-ardel-note"), [notes[3].text]);
  await screenshot("viewer-docx.png");
});
