// What the first paint reads, and the modules the live first screen waits for, from a built
// page: the page's entry, the app's
// start and the first screen's own code, each with what it imports statically, in bytes
// raw and compressed with Brotli (as the program stores them).
//   node bench/first_screen_modules.mjs DIST_FOLDER "TEXT OF SCREEN 1" ["TEXT OF SCREEN 2" ...]
// A screen is found by a text of its own (such as its heading).
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync } from "node:zlib";

const [dist, ...texts] = process.argv.slice(2);
if (!dist || texts.length === 0) {
  console.error(
    'usage: first_screen_modules.mjs DIST_FOLDER "TEXT OF A SCREEN"...',
  );
  process.exit(2);
}
const assets = join(dist, "assets");
const read = (name) => readFileSync(join(assets, name), "utf8");
const staticImports = (name) =>
  [...read(name).matchAll(/(?:\bfrom\s*|\bimport\s*)"\.\/([^"]+\.js)"/g)].map(
    (match) => match[1],
  );
const dynamicImports = (name) =>
  [...read(name).matchAll(/\bimport\("\.\/([^"]+\.js)"\)/g)].map(
    (match) => match[1],
  );

/** The module and everything it imports statically, in load order. */
function closure(name, seen = new Set()) {
  if (seen.has(name)) return [];
  seen.add(name);
  return [name, ...staticImports(name).flatMap((next) => closure(next, seen))];
}
const size = (name) => {
  const bytes = readFileSync(join(assets, name));
  return { raw: bytes.length, brotli: brotliCompressSync(bytes).length };
};
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
function show(title, names, counted) {
  const fresh = names.filter((name) => !counted.has(name));
  let raw = 0,
    brotli = 0;
  console.log(title);
  for (const name of fresh) {
    counted.add(name);
    const s = size(name);
    raw += s.raw;
    brotli += s.brotli;
    console.log(
      `  ${name.padEnd(40)} ${kb(s.raw).padStart(10)} ${kb(s.brotli).padStart(10)}`,
    );
  }
  console.log(
    `  ${"together".padEnd(40)} ${kb(raw).padStart(10)} ${kb(brotli).padStart(10)}`,
  );
  return { raw, brotli };
}

const page = readFileSync(join(dist, "index.html"), "utf8");
const entry = page.match(
  /<script type="module"[^>]*src="\/assets\/([^"]+)"/,
)[1];
const scripts = readdirSync(assets).filter((name) => name.endsWith(".js"));
// What the first paint reads before any module runs: the page, its style sheets, the head's
// classic script and the fonts it preloads.
{
  const linked = [
    ...page.matchAll(/<link rel="(?:stylesheet|preload)"[^>]*href="\/([^"]+)"/g),
    ...page.matchAll(/<script src="\/([^"]+)"/g),
  ].map((match) => match[1]);
  const pageSize = { raw: Buffer.byteLength(page), brotli: brotliCompressSync(page).length };
  console.log("first paint (the page and what it links)");
  console.log(`  ${"index.html".padEnd(40)} ${kb(pageSize.raw).padStart(10)} ${kb(pageSize.brotli).padStart(10)}`);
  for (const file of linked) {
    const bytes = readFileSync(join(dist, file));
    console.log(
      `  ${file.replace(/^assets\//, "").padEnd(40)} ${kb(bytes.length).padStart(10)} ${kb(brotliCompressSync(bytes).length).padStart(10)}`,
    );
  }
}
const counted = new Set();
const shown = [show(`page entry (${entry})`, closure(entry), counted)];
// The app's start: what the entry fetches once the prerendered page has painted.
for (const start of dynamicImports(entry))
  shown.push(show(`app start (${start})`, closure(start), counted));
const startCounted = new Set(counted);
for (const text of texts) {
  const own = scripts.filter((name) => read(name).includes(text));
  if (own.length === 0) {
    console.error(`no module holds "${text}"`);
    process.exit(1);
  }
  const screenCounted = new Set(startCounted);
  const screen = own
    .flatMap((name) => closure(name))
    .filter((name, at, all) => all.indexOf(name) === at);
  const own_ = show(
    `first screen holding "${text}", beyond the start`,
    screen,
    screenCounted,
  );
  const total = shown.reduce(
    (sum, s) => ({ raw: sum.raw + s.raw, brotli: sum.brotli + s.brotli }),
    own_,
  );
  console.log(
    `  ${"with the entry and the start".padEnd(40)} ${kb(total.raw).padStart(10)} ${kb(total.brotli).padStart(10)}`,
  );
}
const all = scripts.reduce((sum, name) => sum + size(name).raw, 0);
console.log(`all ${scripts.length} script modules: ${kb(all)} raw`);
