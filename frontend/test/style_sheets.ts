// The front end's own style sheets, put into the test document as the page links them.
import { readFileSync } from "node:fs";

// The tests run from the front end's folder.
declare const process: { cwd(): string };

const texts = new Map<string, string>();

/** Adds each sheet (a path from the front end's folder) to the document's head. */
export function addStyleSheets(...paths: string[]): void {
  for (const path of paths) {
    let text = texts.get(path);
    if (text === undefined) {
      text = readFileSync(`${process.cwd()}/${path}`, "utf8");
      texts.set(path, text);
    }
    const style = document.createElement("style");
    style.textContent = text;
    document.head.append(style);
  }
}
