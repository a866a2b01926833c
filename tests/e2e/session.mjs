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

/** Waits until no finite animation or transition runs on the page (endless ones, such as
 * skeletons and loading dots, do not count), and has not for `quietMs`. */
export async function pageSettled(driver, { quietMs = 0, limit = 15000 } = {}) {
  const started = Date.now();
  let quietSince = Date.now();
  for (;;) {
    const still = await driver.executeScript(
      `return document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity).length`,
    );
    if (still > 0) quietSince = Date.now();
    else if (Date.now() - quietSince >= quietMs) return;
    if (Date.now() - started > limit) throw new Error(`animations still running after ${limit} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
