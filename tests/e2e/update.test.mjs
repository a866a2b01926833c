// One update in the real program: Ardel 0.2.1 installed per user in a temporary home finds
// 0.3.0 on a loopback HTTPS update service, checks its signature, installs it beside itself,
// switches to it and starts it; the new version is told to wait for the old one to end.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, readlinkSync, symlinkSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { createServer as createPlainServer } from "node:net";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(join(process.env.ARDEL_SOURCE_DIR, "frontend", "package.json"));
const { Builder, By, until } = require("selenium-webdriver");

const home = process.env.HOME;
const root = join(home, ".local/lib/ardel");
const marker = join(home, "new-version-started");

// minisign's formats, on node's Ed25519 and BLAKE2b-512.
function minisignKeys() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
  const keyId = randomBytes(8);
  const keyLine = Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64");
  const configured = Buffer.from(`untrusted comment: minisign public key\n${keyLine}\n`).toString("base64");
  const signFile = (data, comment) => {
    const digest = createHash("blake2b512").update(data).digest();
    const signature = sign(null, digest, privateKey);
    const global = sign(null, Buffer.concat([signature, Buffer.from(comment)]), privateKey);
    const line = Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64");
    const file = `untrusted comment: signature\n${line}\ntrusted comment: ${comment}\n${global.toString("base64")}\n`;
    return Buffer.from(file).toString("base64");
  };
  return { configured, signFile };
}

function freePort() {
  return new Promise((resolve) => {
    const server = createPlainServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitFor(condition, what, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (condition()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

let service;
let driverProcess;
let driver;
let port;

before(async () => {
  // Ardel 0.2.1, installed for this user as the release archive's installer lays it out.
  mkdirSync(join(root, "versions/0.2.1/bin"), { recursive: true });
  copyFileSync(process.env.ARDEL_BIN, join(root, "versions/0.2.1/bin/ardel"));
  chmodSync(join(root, "versions/0.2.1/bin/ardel"), 0o755);
  symlinkSync("versions/0.2.1", join(root, "current"));

  // The newer "build": a program that says it started and with what.
  const release = join(home, "release");
  mkdirSync(join(release, "ardel-0.3.0-linux-x86_64/bin"), { recursive: true });
  writeFileSync(join(release, "ardel-0.3.0-linux-x86_64/bin/ardel"), `#!/bin/sh\necho "$@" > "${marker}"\n`, { mode: 0o755 });
  execFileSync("tar", ["-czf", join(home, "ardel.tar.gz"), "-C", release, "ardel-0.3.0-linux-x86_64"]);
  const archive = readFileSync(join(home, "ardel.tar.gz"));

  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
    "-keyout", join(home, "key.pem"), "-out", join(home, "cert.pem"), "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1", "-addext", "basicConstraints=critical,CA:TRUE",
  ], { stdio: "ignore" });
  const keys = minisignKeys();
  service = createServer({ key: readFileSync(join(home, "key.pem")), cert: readFileSync(join(home, "cert.pem")) }, (req, res) => {
    if (req.url === "/updates/linux/x86_64/0.2.1") {
      res.setHeader("Content-Type", "application/json");
      res.end(JSON.stringify({
        version: "0.3.0",
        notes: "- Calmer boards\n- Faster reading",
        pub_date: "2026-12-16T00:00:00Z",
        platforms: { "linux-x86_64": { url: `https://127.0.0.1:${service.address().port}/ardel.tar.gz`, signature: keys.signFile(archive, "timestamp:1 file:ardel.tar.gz") } },
      }));
    } else if (req.url === "/ardel.tar.gz") {
      res.end(archive);
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((resolve) => service.listen(0, "127.0.0.1", resolve));

  // A driver of our own, so that the program it starts sees the test service and key.
  port = await freePort();
  driverProcess = spawn(process.env.WEBKIT_WEBDRIVER, ["--host=127.0.0.1", `--port=${port}`], {
    stdio: "ignore",
    env: {
      ...process.env,
      ARDEL_UPDATE_ENDPOINT: `https://127.0.0.1:${service.address().port}/updates/{{target}}/{{arch}}/{{current_version}}`,
      ARDEL_UPDATE_PUBKEY: keys.configured,
      ARDEL_UPDATE_CA_FILE: join(home, "cert.pem"),
    },
  });
  const capabilities = {
    browserName: "Ardel",
    "webkitgtk:browserOptions": { binary: join(root, "current/bin/ardel"), args: ["--automation"] },
  };
  const end = Date.now() + 30000;
  while (!driver) {
    try {
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
    } catch (error) {
      if (Date.now() > end) throw error;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
});

after(async () => {
  await driver?.quit().catch(() => {});
  driverProcess?.kill();
  service?.close();
});

test("the banner offers 0.3.0, and restarting installs it, switches to it and starts it", async () => {
  const bar = await driver.wait(until.elementLocated(By.css(".update-bar")), 60000);
  assert.match(await bar.getText(), /Ardel 0\.3\.0 is ready\./);
  // Without a window manager the window sits at the top left of the display.
  execFileSync(process.env.SCREEN_GRAB, [join(process.env.ARDEL_ARTIFACTS, "update-banner.png"), "0", "0", "1280", "800"]);

  await bar.findElement(By.xpath(".//button[normalize-space(.)='Restart to update']")).click();
  await waitFor(() => existsSync(marker), "the new version to start");
  assert.match(readFileSync(marker, "utf8"), /^--wait-for-pid \d+\n$/);
  assert.equal(readlinkSync(join(root, "current")), "versions/0.3.0");
  assert.ok(existsSync(join(root, "versions/0.2.1/bin/ardel")), "the old version is kept");
});
