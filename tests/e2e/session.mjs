// Starts the real program through WebKitWebDriver and hands the test a driver.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const require = createRequire(join(process.env.ARDEL_SOURCE_DIR, "frontend", "package.json"));
const { Builder, By, Key, until } = require("selenium-webdriver");

export { By, Key, until };

/** A WebDriver session whose browser is ardel itself (or the copy at `binary`), started
 * with its automation flag. */
export async function startArdel(binary = process.env.ARDEL_BIN) {
  const capabilities = {
    browserName: "Ardel",
    "webkitgtk:browserOptions": { binary, args: ["--automation"] },
  };
  return new Builder().usingServer(process.env.WEBDRIVER_URL).withCapabilities(capabilities).build();
}

/** Waits until the app has taken over the first screen the page painted before its code ran. */
export const appTookOver = (driver) =>
  driver.wait(
    () => driver.executeScript(`return performance.getEntriesByName("ardel-takes-over").length > 0`),
    60000,
    "the app never took the page over",
  );

/** A copy of the program under $HOME/bin with the scripted stand-in beside it as its AI
 * component, answering from `script`; gives the copy's path. */
export function programWithStandIn(script) {
  const bin = join(process.env.HOME, "bin");
  const program = join(bin, "ardel");
  mkdirSync(bin, { recursive: true });
  copyFileSync(process.env.ARDEL_BIN, program);
  copyFileSync(process.env.STANDIN, join(bin, "ardel-core"));
  writeFileSync(process.env.ARDEL_STANDIN_SCRIPT, JSON.stringify(script));
  return program;
}

/** A call through the bridge as the page makes it, with the seed the program hands an
 * automation session; answers {error} or {result}. */
export function bridgeCall(driver, command, args = {}) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
    const seed = window.__ARDEL_AUTOMATION_BRIDGE__;
    fetch(seed.base + "/.bridge/" + seed.token + "/" + encodeURIComponent(command), { method: "POST", body: JSON.stringify(args) })
      .then(async (r) => {
        const body = JSON.parse(await r.text());
        done(r.headers.get("Content-Type").startsWith("application/vnd.ardel.error+json") ? { error: body } : { result: body });
      }, (e) => done({ failed: String(e) }));`,
    command,
    args,
  );
}

/**
 * Page-side source of the page's motion watch, set up on first use: it notes when a finite
 * animation or transition last began, ended or was seen running (endless ones, such as
 * skeletons and loading dots, do not count). Its events see motion that begins and ends
 * between two looks, as a short fade or a hover transition does.
 * - `stillFor()`: how long nothing has moved, or null while something moves;
 * - `mark()`: a mark to ask `movedSince` about later;
 * - `movedSince(mark)`: whether anything was moving at the mark or has moved since.
 */
export const motionWatch = `(window.__e2eMotion ??= (() => {
  const finite = (a) => a.effect?.getTiming().iterations !== Infinity;
  const watch = { last: performance.now() };
  const running = () => {
    const moving = document.getAnimations().some((a) => a.playState === "running" && finite(a));
    if (moving) watch.last = performance.now();
    return moving;
  };
  const endless = (e) =>
    e.type === "animationstart" &&
    document.getAnimations().some((a) => a.animationName === e.animationName && a.effect?.target === e.target && !finite(a));
  const noted = (e) => {
    if (!endless(e)) watch.last = performance.now();
  };
  for (const type of ["animationstart", "animationend", "transitionrun", "transitionend"])
    document.addEventListener(type, noted, true);
  watch.stillFor = () => (running() ? null : performance.now() - watch.last);
  watch.mark = () => ({ at: performance.now(), moving: running() });
  watch.movedSince = (mark) => mark.moving || running() || watch.last >= mark.at;
  return watch;
})())`;

/** Waits until no finite animation or transition has run on the page for `quietMs`, counted
 * from this call at the earliest (what arrives a moment after its screen has that long to come). */
export async function pageSettled(driver, { quietMs = 0, limit = 15000 } = {}) {
  const started = Date.now();
  for (;;) {
    const stillFor = await driver.executeScript(`return ${motionWatch}.stillFor()`);
    if (stillFor !== null && Math.min(stillFor, Date.now() - started) >= quietMs) return;
    if (Date.now() - started > limit) throw new Error(`animations still running after ${limit} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
