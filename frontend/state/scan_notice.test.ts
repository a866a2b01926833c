import { describe, expect, it } from "vitest";

import { withScanNotice } from "./scan_notice";

describe("scan notices", () => {
  it.each<[string, object, string]>([
    ["nothing passed over", { scanNotice: "" }, "Rescanned · 3 files"],
    ["an older reply without the notice", {}, "Rescanned · 3 files"],
    [
      "files left out at the limit",
      { leftOut: ["lab-data"], scanNotice: "I left out files in lab-data." },
      "Rescanned · 3 files. I left out files in lab-data.",
    ],
    [
      "several things passed over",
      {
        scanNotice:
          "I left out files in data. Some file names in the course folder and old aren't readable, so I left those files out.",
      },
      "Rescanned · 3 files. I left out files in data. Some file names in the course folder and old aren't readable, so I left those files out.",
    ],
  ])("%s", (_, skipped, text) => expect(withScanNotice("Rescanned · 3 files", skipped)).toBe(text));
});
