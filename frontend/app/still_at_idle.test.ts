// @vitest-environment node
import { describe, expect, it } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

// Nothing may keep the page painting while nothing changes: an endless animation is allowed
// only on what shows work that is running (loading dots, a reading course's dot, an import
// in progress); placeholders shimmer a few times and stop.

const frontend = new URL("..", import.meta.url).pathname;

function cssFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    if (name === "node_modules" || name.startsWith(".")) return [];
    const path = join(folder, name);
    if (name.endsWith(".css")) return [path];
    if (!name.includes(".")) return cssFiles(path);
    return [];
  });
}

/** Every rule of the front end's style sheets with an animation: its selector and declaration. */
function animatedRules(): { selector: string; animation: string }[] {
  return cssFiles(frontend).flatMap((file) => {
    const text = readFileSync(file, "utf8").replace(/\/\*[\s\S]*?\*\//g, "");
    return [...text.matchAll(/([^{}]+)\{([^{}]*)\}/g)].flatMap(([, selector, body]) =>
      [...body.matchAll(/(?:^|;)\s*animation(?:-iteration-count)?\s*:\s*([^;]+)/g)].map(([, animation]) => ({
        selector: selector.trim(),
        animation: animation.trim(),
      })),
    );
  });
}

describe("the style sheets at idle", () => {
  it("run endless animations only on signs of running work", () => {
    const endless = animatedRules()
      .filter(({ animation }) => /\binfinite\b/.test(animation))
      .map(({ selector }) => selector)
      .sort();
    expect(endless).toEqual([".chalk-dots i", ".dot.wait", ".rail-item.add.is-busy"]);
  });

  it.each([".skel", ".skeleton-bar"])("let the placeholder %s sweep a few times, then stop", (selector) => {
    // (Reduced motion turns it off: that rule says "none".)
    const rules = animatedRules().filter((rule) => rule.selector === selector && rule.animation !== "none");
    expect(rules).toHaveLength(1);
    const count = Number(rules[0].animation.split(/\s+/).find((word) => /^\d+$/.test(word)));
    expect(count).toBeGreaterThanOrEqual(1);
    expect(count).toBeLessThanOrEqual(4);
  });

  it("hold a diagram placeholder still while it is out of view", () => {
    expect(animatedRules()).toContainEqual({ selector: ".mermaid-lines.still .skel", animation: "none" });
  });
});
