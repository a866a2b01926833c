// Starts the real program through WebKitWebDriver and hands the test a driver.
import { createRequire } from "node:module";
import { join } from "node:path";

const require = createRequire(join(process.env.ARDEL_SOURCE_DIR, "frontend", "package.json"));
const { Builder, By, until } = require("selenium-webdriver");

export { By, until };

/** A WebDriver session whose browser is ardel itself, started with its automation flag. */
export async function startArdel() {
  const capabilities = {
    browserName: "Ardel",
    "webkitgtk:browserOptions": { binary: process.env.ARDEL_BIN, args: ["--automation"] },
  };
  return new Builder().usingServer(process.env.WEBDRIVER_URL).withCapabilities(capabilities).build();
}
