// The road's loopback service (e2e_road_mocks): the maker's account service and the model
// provider behind it. Started once per road; its switches turn faults on for one call.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";

export const account = { email: "rosa@uni.example", code: "482913", token: "tok-road-5c21" };

export class RoadService {
  /** Starts the service, its requests logged to `log`; resolves once it listens. */
  static async start(log) {
    const child = spawn(
      process.env.ROAD_MOCKS,
      [join(process.env.ARDEL_SOURCE_DIR, "config", "core", "prompts"), log],
      {
        stdio: ["pipe", "pipe", "inherit"],
      },
    );
    const lines = createInterface({ input: child.stdout });
    const waiting = [];
    lines.on("line", (line) => waiting.shift()?.(line));
    const next = () => new Promise((resolve) => waiting.push(resolve));
    const url = await Promise.race([
      next(),
      new Promise((_, reject) => child.once("exit", (code) => reject(new Error(`the road's service ended (${code})`)))),
    ]);
    return new RoadService(child, next, url, log);
  }

  constructor(child, next, url, log) {
    this.child = child;
    this.next = next;
    this.url = url;
    this.log = log;
  }

  /** Turns a fault on for the next call of a model method: "rate_limit" (every try refused
   * with 429), "misfit" (the answer and its correction do not fit) or "hold" (no answer). */
  async fault(fault, method) {
    const answered = this.next();
    this.child.stdin.write(`${JSON.stringify({ fault, method })}\n`);
    if ((await answered) !== "ok") throw new Error(`the service refused the switch ${fault} ${method}`);
  }

  /** Every request so far, in order: {at, method, path, status, model?, fault?, images?}. */
  requests() {
    if (!existsSync(this.log)) return [];
    return readFileSync(this.log, "utf8")
      .split("\n")
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  }

  /** The model calls so far (each try one), by the method the prompt names. */
  modelCalls(method = null) {
    return this.requests().filter((r) => r.path === "/v1/messages" && (method === null || r.model === method));
  }

  stop() {
    this.child.stdin.end();
    return new Promise((resolve) => (this.child.exitCode !== null ? resolve() : this.child.once("exit", resolve)));
  }
}
