import { describe, expect, it } from "vitest";

import { folderList, withScanNotice } from "./scan_notice";

describe("folder lists", () => {
  it.each<[string[], string]>([
    [["lab-data"], "lab-data"],
    [[""], "the course folder"],
    [["lab-data", "raw"], "lab-data and raw"],
    [["a", "b", "c"], "a, b and 1 more folder"],
    [["a", "b", "c", "d", "e"], "a, b and 3 more folders"],
  ])("names %j as %s", (folders, text) => expect(folderList(folders)).toBe(text));
});

describe("scan notices", () => {
  const none = { leftOut: [], tooDeep: [], unreadableNames: [] };
  it.each<[string, object, string]>([
    ["nothing passed over", none, "Rescanned · 3 files"],
    ["an older reply without the lists", {}, "Rescanned · 3 files"],
    [
      "files left out at the limit",
      { ...none, leftOut: ["lab-data"] },
      "Rescanned · 3 files. I left out files in lab-data.",
    ],
    [
      "folders too deep",
      { ...none, tooDeep: ["lab1/src/main/java/edu"] },
      "Rescanned · 3 files. I don't read more than five folders down, so I skipped lab1/src/main/java/edu.",
    ],
    [
      "names that are not text, and more",
      { leftOut: ["data"], tooDeep: [], unreadableNames: ["", "old"] },
      "Rescanned · 3 files. I left out files in data. Some file names in the course folder and old aren't readable, so I left those files out.",
    ],
  ])("%s", (_, skipped, text) => expect(withScanNotice("Rescanned · 3 files", skipped)).toBe(text));
});
