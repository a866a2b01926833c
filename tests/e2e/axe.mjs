// axe-core in the real window: WCAG 2.1 A and AA rules over the page as it stands.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { motionWatch, pageSettled } from "./session.mjs";

const require = createRequire(
  join(process.env.ARDEL_SOURCE_DIR, "frontend", "package.json"),
);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

export const AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/** Runs axe over the document (or the element matching `within`) and answers its
 * violations as short lines, one per rule and element: "rule (impact): target — summary". */
// Colours read mid-fade are not the ones the student ends up seeing: axe waits until no
// finite animation or transition has run for a second, and a run during which anything
// moved (a tip arriving a moment after its screen, or a fade under way as the run began and
// over before it ended) is run again once the page is still.
const QUIET_MS = 1000;
const RUNS = 5;

export async function axeViolations(driver, within = null) {
  // Run as the automation's own script, so the page's content policy does not refuse it.
  const loaded = await driver.executeScript(
    `return typeof window.axe === "object"`,
  );
  if (!loaded)
    await driver.executeScript(
      `${axeSource}\n;window.axe = window.axe ?? axe;`,
    );
  let result;
  for (
    let run = 0;
    run < RUNS && (result === undefined || result.moved);
    run++
  ) {
    await pageSettled(driver, { quietMs: QUIET_MS });
    result = await driver.executeAsyncScript(
      `const [tags, within, done] = arguments;
      const motion = ${motionWatch};
      const mark = motion.mark();
      window.axe
        .run(within ? document.querySelector(within) : document, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"] })
        .then((r) => done({ moved: motion.movedSince(mark), violations: r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => ({ target: n.target.join(" "), summary: n.failureSummary })) })) }),
          (e) => done({ failed: String(e) }));`,
      AXE_TAGS,
      within,
    );
    if (result.failed) throw new Error(`axe did not run: ${result.failed}`);
  }
  return result.violations.flatMap((v) =>
    v.nodes.map((n) => `${v.id} (${v.impact}): ${n.target} — ${n.summary}`),
  );
}

/** Fails with every violation listed when axe finds any on the page as it stands. */
export async function assertAccessible(driver, where, within = null) {
  const violations = await axeViolations(driver, within);
  if (violations.length)
    throw new Error(
      `axe found ${violations.length} violation(s) on ${where}:\n${violations.join("\n")}`,
    );
}
