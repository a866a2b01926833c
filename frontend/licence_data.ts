import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

// The licence list of Settings, made when the front end is built: the production packages of
// the lock file with their licence files from node_modules, joined with what the program's
// build listed of itself and the libraries it links (ARDEL_SYSTEM_LICENCES, a JSON file of
// the same form). The page imports it as "virtual:licences", a chunk of its own.

interface Entry {
  source: "frontend" | "program" | "runtime";
  name: string;
  version: string;
  license: string;
  text: number;
}
interface Data {
  packages: Entry[];
  texts: string[];
}
interface LockPackage {
  version?: string;
  license?: string;
  dev?: boolean;
}

const licenceFile = /^(licen[cs]e|copying)([-._][^.]*)?(\.(md|txt|markdown))?$/i;

/** A package's licence texts, joined, or null when it ships none. */
function licenceText(folder: string): string | null {
  const files = readdirSync(folder)
    .filter((name) => licenceFile.test(name))
    .sort();
  if (files.length === 0) return null;
  return files.map((name) => readFileSync(join(folder, name), "utf8").trim()).join("\n\n");
}

/** A licence the package does not declare, named by its text's first line when that names one. */
function licenceOfText(text: string | null): string {
  const first =
    text
      ?.split("\n")
      .find((line) => line.trim() !== "")
      ?.trim() ?? "";
  return /licen[cs]e/i.test(first) && first.length < 60 ? first : "Not stated";
}

/** The front end's production packages, in the lock file's order, with their licence texts. */
export function frontendLicences(root: string): Data {
  const lock = JSON.parse(readFileSync(join(root, "package-lock.json"), "utf8")) as {
    packages: Record<string, LockPackage>;
  };
  const texts: string[] = [];
  const packages: Entry[] = [];
  for (const [path, entry] of Object.entries(lock.packages)) {
    if (path === "" || entry.dev) continue;
    const name = path.slice(path.lastIndexOf("node_modules/") + "node_modules/".length);
    const text = licenceText(join(root, path));
    let index = -1;
    if (text !== null) {
      index = texts.indexOf(text);
      if (index < 0) index = texts.push(text) - 1;
    }
    packages.push({
      source: "frontend",
      name,
      version: entry.version ?? "",
      license: entry.license ?? licenceOfText(text),
      text: index,
    });
  }
  return { packages, texts };
}

/** Both lists as one: the second's text indexes moved past the first's texts. */
export function joinLicences(first: Data, second: Data): Data {
  const shift = first.texts.length;
  return {
    packages: [
      ...first.packages,
      ...second.packages.map((entry) => ({ ...entry, text: entry.text < 0 ? -1 : entry.text + shift })),
    ],
    texts: [...first.texts, ...second.texts],
  };
}

const id = "virtual:licences";

/** Vite plugin: the module "virtual:licences", whose default export is the licence list. */
export function licenceData(systemList: string | undefined): Plugin {
  let root = "";
  return {
    name: "ardel-licence-data",
    configResolved(config) {
      root = config.root;
    },
    resolveId: (source) => (source === id ? `\0${id}` : null),
    load(module) {
      if (module !== `\0${id}`) return null;
      const system = systemList ? (JSON.parse(readFileSync(systemList, "utf8")) as Data) : { packages: [], texts: [] };
      const data = joinLicences(system, frontendLicences(root));
      return `export default ${JSON.stringify(data)};`;
    },
  };
}
