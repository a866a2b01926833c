// @vitest-environment node
// Everything the window keeps about a course, an assignment or a session goes with the course
// (the program gives a removed row's id to the next new one), so the source holds no store the
// table of kept stores does not know: every local-storage key the code names is one of the
// table's, and every holder at a module's top level is either a store that forgets with the
// table or named here as holding nothing of a row.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { isKeptKey } from "../state";

const root = new URL("..", import.meta.url).pathname;
const sourceFolders = ["api", "ui", "state", "board", "viewers", "screens", "app"];
const isSource = (name: string) =>
  /\.tsx?$/.test(name) && !/\.(test|bench)\.tsx?$/.test(name) && name !== "fake_shell.ts";
function sources(folder: string): string[] {
  return readdirSync(join(root, folder)).flatMap((name) => {
    const path = join(folder, name);
    return !name.includes(".") ? sources(path) : isSource(name) ? [path] : [];
  });
}
const files = ["prerender.ts", ...sourceFolders.flatMap((folder) => sources(folder))].map((name) => ({
  name,
  text: readFileSync(join(root, name), "utf8"),
}));

// Holders at a module's top level that keep nothing of a course, an assignment or a session.
const notAboutRows: Record<string, string> = {
  "api/account.ts EXPECTED_KINDS": "a fixed list",
  "api/account.ts reported": "report texts of this run",
  "api/early.ts early": "the start's calls, by command",
  "api/shell.ts active": "the shell client",
  "api/events.ts listeners": "event listeners, by event name",
  "app/frame/doodle_choice.ts cacheSubscribers": "listeners",
  "app/frame/doodle_choice.ts cacheVersion": "a counter",
  "app/frame/doodle_choice.ts known": "the doodle catalogue",
  "app/frame/doodle_room.ts REPLACED": "a fixed list",
  "board/engine/parse.ts functions": "a fixed list",
  "board/engine/tex.ts functionForms": "a fixed table",
  "board/engine/tex.ts prefixForms": "a fixed table",
  "board/engine/tokens.ts operators": "a fixed list",
  "board/render/Tex.tsx typeset": "typeset LaTeX by its text, at most 500",
  "board/render/mermaid_runtime.ts drawings": "a counter",
  "board/render/mermaid_runtime.ts loading": "the library's loading",
  "board/render/mermaid_runtime.ts turn": "the drawing queue",
  "board/render/mermaid_runtime.ts waiting": "a counter",
  "screens/AddAssignment/AddAssignmentDialog.tsx lastOpening": "a counter",
  "screens/AddAssignment/AddAssignmentDialog.tsx openings": "by the dropped file list itself",
  "screens/Updates/update_state.ts checksStarted": "the update check",
  "screens/Updates/update_state.ts state": "the update check",
  "screens/Updates/update_state.ts subscribers": "listeners",
  "state/doodle_seed.ts chosenSeed": "the showing screen's choice, chosen again by every screen",
  "state/doodle_seed.ts seedSubscribers": "listeners",
  "state/kept_stores.ts forgets": "the stores' ways of forgetting",
  "state/prefs.ts current": "the preferences (their course list is a store of the table)",
  "state/prefs.ts subscribers": "listeners",
  "ui/components/focus_keeper.ts holder": "the focus of the moment",
  "ui/components/focus_keeper.ts installed": "the keeper's users",
  "ui/components/focus_keeper.ts path": "the focus of the moment",
  "ui/components/focus_keeper.ts waiting": "the focus of the moment",
  "ui/components/focus_keeper.ts watcher": "the keeper's observer",
  "ui/components/focus_pass.ts pending": "the focus of the moment",
  "ui/components/focus_pass.ts watcher": "the focus of the moment",
  "ui/components/kept.ts kept": "the focus of the moment",
  "ui/components/layers.ts stack": "open layers",
  "ui/components/layers.ts watchers": "listeners",
  "ui/format.ts characters": "a segmenter",
  "viewers/TextView.tsx proseExtensions": "a fixed list",
  "viewers/docx_html.ts converter": "the library's loading",
};
/** Files whose storage key is handed to them by the module that owns it. */
const keyHandedIn = new Set(["prerender.ts"]);

describe("the source", () => {
  it("writes local storage only under keys the table knows", () => {
    const keys = files.flatMap(({ name, text }) =>
      [...text.matchAll(/["'`](ardel\.[\w.]*)/g)].map((match) => ({ name, key: match[1] })),
    );
    expect(keys.length).toBeGreaterThan(0);
    expect(keys.filter(({ key }) => !isKeptKey(key))).toEqual([]);
    const storageUsers = files.filter(({ text }) => /\b(localStorage|sessionStorage)\b/.test(text));
    expect(
      storageUsers
        .filter(({ text }) => !/["'`]ardel\./.test(text) && !/\bkept_stores\b|_KEY\b/.test(text))
        .map(({ name }) => name)
        .filter((name) => !keyHandedIn.has(name)),
    ).toEqual([]);
  });

  it("holds nothing at a module's top level that the table does not forget", () => {
    const holders = files.flatMap(({ name, text }) =>
      [...text.matchAll(/^(?:export )?(?:let (\w+)|const (\w+)\s*(?::[^=\n]+)?=\s*new [A-Z])/gm)].map((match) => ({
        name,
        holder: match[1] ?? match[2],
        forgets: /\bforgetWith\(/.test(text),
      })),
    );
    const unknown = holders
      .filter(({ name, holder, forgets }) => !forgets && !(`${name} ${holder}` in notAboutRows))
      .map(({ name, holder }) => `${name} ${holder}`);
    expect(unknown).toEqual([]);
  });
});
