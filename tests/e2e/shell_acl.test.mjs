// Shell permissions, the asset protocol and the navigation policy in the real program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { bridgeCall, startArdel } from "./session.mjs";

const documents = join(process.env.HOME, "Documents");
const course = join(documents, "Bio 101");
const sibling = join(documents, "Bio 101-secret");
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

// A one-page PDF showing one line of text.
function tinyPdf(text) {
  const content = `BT /F1 24 Tf 40 100 Td (${text}) Tj ET`;
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let out = "%PDF-1.4\n";
  const offsets = objects.map((object, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((at) => `${String(at).padStart(10, "0")} 00000 n \n`).join("");
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}

// The colour of one pixel of the screen: a 1 x 1 grab, whose only row needs no unfiltering.
function screenPixel(x, y) {
  const file = join(process.env.ARDEL_ARTIFACTS, "pixel.png");
  execFileSync(process.env.SCREEN_GRAB, [file, String(x), String(y), "1", "1"]);
  const png = readFileSync(file);
  const chunks = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    if (png.toString("ascii", at + 4, at + 8) === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  return [...inflateSync(Buffer.concat(chunks)).subarray(1, 4)];
}

const assetUrl = (path) => `asset://localhost/${encodeURIComponent(path)}`;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let driver;
before(async () => {
  mkdirSync(course, { recursive: true });
  mkdirSync(sibling, { recursive: true });
  writeFileSync(join(course, "cell.png"), PNG);
  writeFileSync(join(course, "notes.pdf"), tinyPdf("Ardel course notes"));
  writeFileSync(join(course, "page.html"), "<p>course page</p><script>parent.postMessage('ran', '*')</script>");
  writeFileSync(join(sibling, "secret.png"), PNG);
  driver = await startArdel();
});
after(async () => {
  await driver?.quit();
});

const call = (command, args = {}) => bridgeCall(driver, command, args);

function imageLoads(src) {
  return driver.executeAsyncScript(
    `const [src, done] = arguments;
    const image = new Image();
    image.onload = () => done(true);
    image.onerror = () => done(false);
    image.src = src;`,
    src,
  );
}

// Adds a frame showing `src`; after a while tells what it shows: "opaque" (a sandboxed
// document of another origin), or the address of the same-origin document left in it.
function frameShows(src, id) {
  return driver.executeAsyncScript(
    `const [src, id, done] = arguments;
    const frame = document.createElement("iframe");
    frame.id = id;
    frame.style = "position: fixed; left: 0; top: 0; width: 600px; height: 400px; border: 0; background: white";
    frame.src = src;
    document.body.appendChild(frame);
    setTimeout(() => {
      let shown;
      try { shown = frame.contentDocument ? frame.contentDocument.URL : "opaque"; } catch { shown = "opaque"; }
      done(shown);
    }, 1500);`,
    src,
    id,
  );
}

test("a shell operation outside the access list is refused, listed ones and commands answer", async () => {
  assert.deepEqual(await call("shell.dialog.save", { title: "Save" }), {
    error: "Command shell.dialog.save not allowed by ACL",
  });
  assert.deepEqual(await call("shell.opener.open_path", { path: "/etc/passwd" }), {
    error: "Command shell.opener.open_path not allowed by ACL",
  });
  assert.deepEqual(await call("shell.menu.new"), { error: "not supported" });
  assert.deepEqual(await call("shell.app.version"), { result: "0.2.1" });
  assert.deepEqual(await call("list_courses"), { result: [] });
});

// A body built in the page: `{"<key>":` + nesting `depth` deep + `}`, or `size` bytes of text.
function rawCall(command, { key, depth, size }) {
  return driver.executeAsyncScript(
    `const [command, key, depth, size, done] = arguments;
    const seed = window.__ARDEL_AUTOMATION_BRIDGE__;
    const body = size ? "x".repeat(size) : '{"' + key + '":' + "[".repeat(depth) + "]".repeat(depth) + "}";
    fetch(seed.base + "/.bridge/" + seed.token + "/" + encodeURIComponent(command), { method: "POST", body })
      .then(async (r) => done(JSON.parse(await r.text())), (e) => done({ failed: String(e) }));`,
    command,
    key ?? null,
    depth ?? 0,
    size ?? 0,
  );
}

test("bodies nesting too deep or over 64 MiB are refused with a clear error", async () => {
  const deep = "nesting deeper than 256 levels";
  assert.equal(await rawCall("list_files", { key: "courseId", depth: 100000 }),
               "invalid args `courseId` for command `list_files`: " + deep);
  assert.equal(await rawCall("shell.event.listen", { key: "event", depth: 100000 }),
               "invalid args `event` for command `shell.event.listen`: " + deep);
  assert.equal(await rawCall("list_courses", { size: 64 * 1024 * 1024 + 1 }), "The call's arguments are larger than 64 MiB.");
  assert.deepEqual(await call("list_courses"), { result: [] });
});

test("the asset protocol serves files of a course folder only", async () => {
  assert.equal(await imageLoads(assetUrl(join(course, "cell.png"))), false, "served before the folder was allowed");
  const imported = await call("import_course", { folder: course });
  assert.ok(imported.result, JSON.stringify(imported));
  assert.equal(await imageLoads(assetUrl(join(course, "cell.png"))), true);
  assert.equal(await imageLoads(assetUrl(join(sibling, "secret.png"))), false, "a sibling with the same prefix");
  assert.equal(await imageLoads(assetUrl(`${course}/../Bio 101-secret/secret.png`)), false, "a path with ..");
  assert.equal(await imageLoads(assetUrl(join(course, "missing.png"))), false);
});

test("course documents show in frames sandboxed; the main frame and new windows stay put", async () => {
  // A course page runs no script: it is sandboxed into an opaque origin.
  const ran = driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    addEventListener("message", (e) => e.data === "ran" && done(true));
    setTimeout(() => done(false), 2500);`);
  assert.equal(await frameShows(assetUrl(join(course, "page.html")), "page"), "opaque");
  assert.equal(await ran, false, "a script of a course page ran");
  // A subframe may not show the page's own origin or the web.
  assert.notEqual(await frameShows("ardel://localhost/index.html", "self"), "ardel://localhost/index.html");
  assert.equal(await frameShows("https://example.com/", "web"), "about:blank");

  assert.equal(await driver.executeScript("return window.open('https://example.com/') === null"), true);
  assert.equal(await driver.executeScript("return window.open('ardel://localhost/') === null"), true);
  for (const away of ["https://example.com/", assetUrl(join(course, "notes.pdf")), "file:///etc/passwd", "about:blank"]) {
    await driver.executeScript("location.href = arguments[0]", away);
    await pause(800);
    assert.match(await driver.getCurrentUrl(), /^ardel:\/\/localhost\//, `the main frame went to ${away}`);
  }
});

test("a course PDF shows in a frame in WebKit's viewer, kept as a screenshot", async () => {
  await driver.executeScript("document.querySelectorAll('iframe').forEach((f) => f.remove())");
  assert.equal(await frameShows(assetUrl(join(course, "notes.pdf")), "pdf"), "opaque");
  let page = [];
  for (let tries = 0; tries < 20 && !page.every((c) => c >= 0xf8); tries++) {
    await pause(250);
    page = screenPixel(300, 200);  // the middle of the frame: the PDF's white page
  }
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, "pdf-frame.png"), "0", "0", "640", "420"]);
  assert.ok(page.every((c) => c >= 0xf8), `the frame shows no PDF page (${page})`);
});

test("the page's modules run, and local storage survives a restart", async () => {
  assert.equal(await driver.executeScript("return document.querySelectorAll('script[type=module]').length > 0"), true);
  assert.equal(await driver.executeScript("return document.getElementById('root').childElementCount > 0"), true);
  await driver.executeScript("localStorage.setItem('ardel.e2e', 'kept')");
  await pause(1000);
  await driver.quit();
  driver = await startArdel();
  assert.equal(await driver.executeScript("return localStorage.getItem('ardel.e2e')"), "kept");
});
