// @vitest-environment node
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { frontendLicences, joinLicences } from "./licence_data";

function project(packages: Record<string, { lock: object; files?: Record<string, string> }>): string {
  const root = mkdtempSync(join(tmpdir(), "licences-"));
  const lock: Record<string, object> = { "": { name: "app" } };
  for (const [path, { lock: entry, files = {} }] of Object.entries(packages)) {
    lock[path] = entry;
    mkdirSync(join(root, path), { recursive: true });
    for (const [name, text] of Object.entries(files)) writeFileSync(join(root, path, name), text);
  }
  writeFileSync(join(root, "package-lock.json"), JSON.stringify({ packages: lock }));
  return root;
}

describe("the front end's licences", () => {
  it("lists the production packages with their licence files, each text once, and leaves the development ones out", () => {
    const root = project({
      "node_modules/react": {
        lock: { version: "18.3.1", license: "MIT" },
        files: { LICENSE: "MIT License\n(c) Meta\n" },
      },
      "node_modules/vite": { lock: { version: "5.4.9", license: "MIT", dev: true }, files: { LICENSE: "vite" } },
      "node_modules/a/node_modules/b": { lock: { version: "1.0.0", license: "ISC" }, files: { "LICENSE.md": "ISC" } },
      "node_modules/same": { lock: { version: "2.0.0", license: "MIT" }, files: { license: "MIT License\n(c) Meta" } },
      "node_modules/none": { lock: { version: "1.2.0", license: "MIT" }, files: { "license-update.mjs": "code" } },
      "node_modules/dual": {
        lock: { version: "3.0.0", license: "(MPL-2.0 OR Apache-2.0)" },
        files: { LICENSE: "Apache", "LICENSE-MPL": "MPL" },
      },
      "node_modules/undeclared": { lock: { version: "4.0.0" }, files: { license: "\nThe MIT License (MIT)\n\n..." } },
    });
    const { packages, texts } = frontendLicences(root);
    expect(packages.map((p) => [p.name, p.version, p.license, p.text === -1 ? null : texts[p.text]])).toEqual([
      ["react", "18.3.1", "MIT", "MIT License\n(c) Meta"],
      ["b", "1.0.0", "ISC", "ISC"],
      ["same", "2.0.0", "MIT", "MIT License\n(c) Meta"],
      ["none", "1.2.0", "MIT", null],
      ["dual", "3.0.0", "(MPL-2.0 OR Apache-2.0)", "Apache\n\nMPL"],
      ["undeclared", "4.0.0", "The MIT License (MIT)", "The MIT License (MIT)\n\n..."],
    ]);
    expect(packages.every((p) => p.source === "frontend")).toBe(true);
    expect(texts).toHaveLength(4);
  });

  it("joins the system's list before the front end's, moving the text indexes", () => {
    const system = {
      packages: [{ source: "program" as const, name: "Ardel", version: "0.2.1", license: "GPL-3.0-or-later", text: 0 }],
      texts: ["GPL"],
    };
    const frontend = {
      packages: [
        { source: "frontend" as const, name: "react", version: "1", license: "MIT", text: 0 },
        { source: "frontend" as const, name: "none", version: "1", license: "MIT", text: -1 },
      ],
      texts: ["MIT"],
    };
    expect(joinLicences(system, frontend)).toEqual({
      packages: [system.packages[0], { ...frontend.packages[0], text: 1 }, { ...frontend.packages[1], text: -1 }],
      texts: ["GPL", "MIT"],
    });
  });
});
