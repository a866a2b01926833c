#!/usr/bin/env node
// The licences of what the program ships beside its front end, for Settings' licence list:
// the program's own licence, and the Debian package of each library it links or compiles
// in, with that package's copyright file. Run by the build (cmake/ArdelLicences.cmake).
//
//   system_licences.mjs <inputs> <output.json>
//
// <inputs> holds one entry a line: "program <name>\t<version>\t<licence>\t<licence file>",
// "runtime <path>" (a shared library the programs link) or "program-file <path>" (a file of
// a library compiled into the programs, such as a header-only library's header). The output
// is {packages: [{source, name, version, license, text}], texts: [...]}, text an index into
// texts. A file that no installed package owns, or a package without its copyright file,
// stops the build: the list would be wrong.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, realpathSync, writeFileSync } from "node:fs";

const [inputs, output] = process.argv.slice(2);
if (!inputs || !output) {
  console.error("usage: system_licences.mjs <inputs> <output.json>");
  process.exit(2);
}

const query = (...args) => execFileSync("dpkg-query", args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

// The package of the file a path resolves to (a library's versioned file, not the
// development package's link to it); with merged /usr, dpkg knows the path its package
// ships, under /lib or /usr/lib.
function candidates(path) {
  const spellings = (known) =>
    known.startsWith("/usr/lib/") ? [known, known.slice("/usr".length)] : known.startsWith("/lib/") ? [known, `/usr${known}`] : [known];
  const paths = [];
  try {
    paths.push(...spellings(realpathSync(path)));
  } catch {
    // A path that does not resolve is asked about as it is.
  }
  paths.push(...spellings(path));
  return [...new Set(paths)];
}

function owningPackage(path) {
  for (const candidate of candidates(path)) {
    try {
      const line = query("-S", candidate).split("\n")[0];
      // "libfoo1:amd64: /usr/lib/…", or "a, b: /path" when several packages share it.
      return line.slice(0, line.lastIndexOf(": ")).split(",")[0].trim().split(":")[0];
    } catch {
      // Not this spelling of the path; try the next.
    }
  }
  throw new Error(`no installed Debian package owns ${path}`);
}

// The licence of a machine-readable copyright file's "Files: *" paragraph.
function debianLicence(copyright) {
  if (!/^Format:/.test(copyright)) return "See the copyright text";
  for (const paragraph of copyright.split(/\n\s*\n/)) {
    if (!/^Files:\s*\*(\s|$)/m.test(paragraph)) continue;
    const licence = paragraph.match(/^License:[ \t]*(.+)$/m);
    if (licence) return licence[1].trim();
  }
  return "See the copyright text";
}

const texts = [];
const textIndex = new Map();
function addText(text) {
  if (!textIndex.has(text)) {
    textIndex.set(text, texts.length);
    texts.push(text);
  }
  return textIndex.get(text);
}

const packages = [];
const seen = new Set();
for (const line of readFileSync(inputs, "utf8").split("\n")) {
  if (line.trim() === "") continue;
  const space = line.indexOf(" ");
  const kind = line.slice(0, space);
  const value = line.slice(space + 1);
  if (kind === "program") {
    const [name, version, license, file] = value.split("\t");
    packages.push({ source: "program", name, version, license, text: addText(readFileSync(file, "utf8")) });
    continue;
  }
  if (kind !== "runtime" && kind !== "program-file") throw new Error(`unknown entry: ${line}`);
  const name = owningPackage(value);
  const source = kind === "runtime" ? "runtime" : "program";
  if (seen.has(`${source}/${name}`)) continue;
  seen.add(`${source}/${name}`);
  const version = query("-W", "-f=${Version}", name).trim();
  const copyrightFile = `/usr/share/doc/${name}/copyright`;
  if (!existsSync(copyrightFile)) throw new Error(`${name} has no ${copyrightFile}`);
  const copyright = readFileSync(copyrightFile, "utf8");
  packages.push({ source, name, version, license: debianLicence(copyright), text: addText(copyright) });
}

writeFileSync(output, JSON.stringify({ packages, texts }));
