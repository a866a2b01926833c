import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeShell } from "./fake_shell";

// The reported-message set lives for the page's life: each test gets a fresh module.
let reports: typeof import("./account");
let shell: FakeShell;
let restore: () => void;
beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  const { installFakeShell } = await import("./fake_shell");
  ({ shell, restore } = installFakeShell({
    "shell.app.version": { result: "0.2.1" },
    send_feedback: { result: null },
  }));
  reports = await import("./account");
});
afterEach(() => restore());

const sent = () =>
  shell.argsOf("send_feedback") as Array<{ kind: string; text: string; meta: Record<string, unknown> }>;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("error reports", () => {
  it("sends kind error with the version and where", async () => {
    await reports.reportError("boom", "at f (index.js:1:2)");
    expect(sent()).toEqual([{ kind: "error", text: "boom", meta: { version: "0.2.1", where: "at f (index.js:1:2)" } }]);
  });

  it("a message is reported once, even in a burst, and at most 20 messages a run", async () => {
    await Promise.all([reports.reportError("same"), reports.reportError("same")]);
    await reports.reportError("same");
    expect(sent()).toHaveLength(1);
    expect(sent()[0].meta).toEqual({ version: "0.2.1" });
    for (let i = 0; i < 25; i++) await reports.reportError(`error ${i}`);
    expect(sent()).toHaveLength(20);
  });

  it("cuts the text to 2,000 and where to 4,000 characters; an unreadable version is unknown", async () => {
    shell.script("shell.app.version", { error: "not available" });
    await reports.reportError("x".repeat(2500), "y".repeat(5000));
    const [report] = sent();
    expect(report.text).toBe("x".repeat(2000));
    expect(report.meta).toEqual({ version: "unknown", where: "y".repeat(4000) });
  });

  it("a report that cannot be sent is dropped, and still counts", async () => {
    shell.script("send_feedback", { error: { kind: "network", message: "offline" } });
    await expect(reports.reportError("lost")).resolves.toBeUndefined();
    shell.script("send_feedback", { result: null });
    await reports.reportError("lost");
    expect(sent()).toHaveLength(2 - 1);
  });

  it.each<[string | null, boolean]>([
    [null, true],
    ["on", true],
    ["maybe", true],
    ["off", false],
  ])("with ardel.sendErrors %j reports are %s", async (stored, on) => {
    if (stored !== null) localStorage.setItem("ardel.sendErrors", stored);
    expect(reports.errorReportsOn()).toBe(on);
    await reports.reportError("m");
    expect(sent()).toHaveLength(on ? 1 : 0);
  });

  it("the switch is stored as on or off; storage that fails means on", () => {
    reports.setErrorReports(false);
    expect(localStorage.getItem("ardel.sendErrors")).toBe("off");
    reports.setErrorReports(true);
    expect(localStorage.getItem("ardel.sendErrors")).toBe("on");
    const get = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const set = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(reports.errorReportsOn()).toBe(true);
    expect(() => reports.setErrorReports(false)).not.toThrow();
    get.mockRestore();
    set.mockRestore();
  });

  it.each([
    ["Can't open /home/alice/Bio 1/syllabus.pdf: denied", "Can't open <path> 1/syllabus.pdf: denied"],
    ["No such file '/Users/bob/x.txt'", "No such file '<path>'"],
    ["Can't read C:\\Users\\carol\\notes.docx", "Can't read <path>"],
    ["img asset://localhost/%2Fhome%2Fdan%2Fa.png failed", "img asset://<path> failed"],
    ["sent to erin@example.org", "sent to <email>"],
    ["f@ardel://localhost/assets/index-3f.js:1:40", "f@ardel://localhost/assets/index-3f.js:1:40"],
    ["1/2 and/or", "1/2 and/or"],
  ])("scrubs paths and user names: %j", (text, scrubbed) => {
    expect(reports.scrubReport(text)).toBe(scrubbed);
  });

  it("reports carry no file paths or user names in text or where", async () => {
    await reports.reportError("Can't open /home/alice/a.pdf", "at g (/home/alice/src/x.js:1:1)");
    expect(sent()[0]).toEqual({
      kind: "error",
      text: "Can't open <path>",
      meta: { version: "0.2.1", where: "at g (<path>:1:1)" },
    });
  });
});

describe("installErrorReports", () => {
  const fire = (event: Event) => window.dispatchEvent(event);
  const rejection = (reason: unknown) => {
    const event = new Event("unhandledrejection") as PromiseRejectionEvent;
    Object.defineProperty(event, "reason", { value: reason });
    return event;
  };

  it("reports an uncaught error once with its stack, and unexpected rejections", async () => {
    const stop = reports.installErrorReports();
    try {
      const error = new Error("kaput");
      error.stack = "Error: kaput\n    at render (index.js:9:9)";
      fire(new ErrorEvent("error", { message: "Uncaught Error: kaput", error }));
      fire(new ErrorEvent("error", { message: "Uncaught Error: kaput", error }));
      fire(rejection({ kind: "server", message: "The AI component stopped unexpectedly. Try again." }));
      fire(rejection("plain text failure"));
      await settle();
      expect(sent().map((r) => [r.text, r.meta.where])).toEqual([
        ["Uncaught Error: kaput", "Error: kaput\n    at render (index.js:9:9)"],
        ["The AI component stopped unexpectedly. Try again.", undefined],
        ["plain text failure", undefined],
      ]);
      expect("where" in sent()[1].meta).toBe(false);
    } finally {
      stop();
    }
  });

  it.each(["auth", "network", "rate_limit"])("a rejection of kind %s is not reported", async (kind) => {
    const stop = reports.installErrorReports();
    try {
      fire(rejection({ kind, message: "expected" }));
      await settle();
      expect(sent()).toEqual([]);
    } finally {
      stop();
    }
  });
});
