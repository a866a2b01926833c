import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type * as ShellModule from "./shell";

// The program hands the bridge's address and token to the page before any script runs.
window.__ARDEL_BRIDGE__ = { base: "ardel://localhost", token: "t0k3n" };
let shell: typeof ShellModule;
let fake: typeof import("./fake_shell");
beforeAll(async () => {
  // The test setup may have loaded the client already, before the address above was set.
  vi.resetModules();
  shell = await import("./shell");
  fake = await import("./fake_shell");
});

interface Sent {
  address: string;
  body: unknown;
}

/** A program behind fetch: answers each command from `answers`, records what was sent. */
function program(answers: Record<string, { type: string; body: string | ArrayBuffer }>): Sent[] {
  const sent: Sent[] = [];
  vi.stubGlobal("fetch", async (address: string, init: RequestInit) => {
    sent.push({ address, body: init.body });
    const command = decodeURIComponent(
      address
        .split("/")
        .pop()!
        .replace(/\?raw$/, ""),
    );
    const answer = answers[command] ?? {
      type: "application/vnd.ardel.error+json",
      body: `"Command ${command} not found"`,
    };
    return new Response(answer.body, { headers: { "Content-Type": answer.type } });
  });
  return sent;
}
const json = (value: unknown) => ({ type: "application/json", body: JSON.stringify(value) });
const error = (value: unknown) => ({ type: "application/vnd.ardel.error+json", body: JSON.stringify(value) });

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("the bridge client", () => {
  it("posts the arguments to the command's address and resolves with its result", async () => {
    const sent = program({ list_files: json([{ id: 1 }]) });
    await expect(shell.invoke("list_files", { courseId: 3, assignmentId: null })).resolves.toEqual([{ id: 1 }]);
    expect(sent).toEqual([
      { address: "ardel://localhost/.bridge/t0k3n/list_files", body: '{"courseId":3,"assignmentId":null}' },
    ]);
    expect("__ARDEL_BRIDGE__" in window).toBe(false);
  });

  it.each([
    ["an AiError object", { kind: "auth", message: "You're signed out." }],
    ["a plain text", "No files to add."],
  ])("rejects with the command's error value unchanged: %s", async (_, value) => {
    program({ fails: error(value) });
    await expect(shell.invoke("fails")).rejects.toEqual(value);
  });

  it("hands raw bytes over as a buffer", async () => {
    program({ read_file_bytes: { type: "application/octet-stream", body: new Uint8Array([1, 2, 255]).buffer } });
    const bytes = await shell.invoke<ArrayBuffer>("read_file_bytes", { fileId: 2 });
    expect([...new Uint8Array(bytes)]).toEqual([1, 2, 255]);
  });
});

describe("events", () => {
  it("subscribes with the shell, delivers the program's events and ends the subscription", async () => {
    const sent = program({ "shell.event.listen": json(41), "shell.event.unlisten": json(null) });
    const got: unknown[] = [];
    const unlisten = await shell.listen("read-progress", (payload) => got.push(payload));
    window.__ardelEvents!.emit("read-progress", { done: 1, total: 3 });
    window.__ardelEvents!.emit("other", { done: 9 });
    unlisten();
    unlisten();
    window.__ardelEvents!.emit("read-progress", { done: 2, total: 3 });
    expect(got).toEqual([{ done: 1, total: 3 }]);
    expect(sent.map((s) => [s.address.split("/").pop(), s.body])).toEqual([
      ["shell.event.listen", '{"event":"read-progress"}'],
      ["shell.event.unlisten", '{"event":"read-progress","id":41}'],
    ]);
  });

  it("one failing listener does not keep the event from the others", async () => {
    program({ "shell.event.listen": json(1) });
    const got: string[] = [];
    vi.spyOn(console, "error").mockImplementation(() => {});
    await shell.listen("shell:drag-drop", () => {
      throw new Error("broken");
    });
    await shell.listen("shell:drag-drop", () => got.push("second"));
    window.__ardelEvents!.emit("shell:drag-drop", { paths: [] });
    expect(got).toEqual(["second"]);
  });

  it("a refused subscription rejects and receives nothing", async () => {
    program({ "shell.event.listen": error("Command shell.event.listen not allowed by ACL") });
    const handler = vi.fn();
    await expect(shell.listen("read-progress-x", handler)).rejects.toBe(
      "Command shell.event.listen not allowed by ACL",
    );
    window.__ardelEvents!.emit("read-progress-x", {});
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("the shell's operations", () => {
  it.each<[string, () => Promise<unknown>, string, unknown]>([
    ["version", () => shell.appVersion(), "shell.app.version", {}],
    ["minimize", () => shell.appWindow.minimize(), "shell.window.minimize", {}],
    ["toggle maximize", () => shell.appWindow.toggleMaximize(), "shell.window.toggle_maximize", {}],
    ["double click", () => shell.appWindow.internalToggleMaximize(), "shell.window.internal_toggle_maximize", {}],
    ["close", () => shell.appWindow.close(), "shell.window.close", {}],
    ["drag", () => shell.appWindow.startDragging(), "shell.window.start_dragging", {}],
    [
      "open dialog",
      () =>
        shell.openDialog({
          title: "Choose a photo of your work",
          multiple: true,
          filters: [{ name: "Pictures", extensions: ["png"] }],
        }),
      "shell.dialog.open",
      { title: "Choose a photo of your work", multiple: true, filters: [{ name: "Pictures", extensions: ["png"] }] },
    ],
    [
      "open url",
      () => shell.openUrl("mailto:help@ardel.app"),
      "shell.opener.open_url",
      { url: "mailto:help@ardel.app", with: null },
    ],
    [
      "open url with",
      () => shell.openUrl("https://x.org", "firefox"),
      "shell.opener.open_url",
      { url: "https://x.org", with: "firefox" },
    ],
    ["show one path", () => shell.showInFolder("/c/a.pdf"), "shell.opener.reveal_item_in_dir", { paths: ["/c/a.pdf"] }],
    [
      "show paths",
      () => shell.showInFolder(["/c/a", "/c/b"]),
      "shell.opener.reveal_item_in_dir",
      { paths: ["/c/a", "/c/b"] },
    ],
  ])("%s calls %s with its arguments", async (_, call, command, args) => {
    const { shell: scripted, restore } = fake.installFakeShell({ [command]: { result: null } });
    try {
      await call();
      expect(scripted.calls).toEqual([{ command, args }]);
    } finally {
      restore();
    }
  });

  it("asset addresses carry the whole path as one encoded component", () => {
    expect(shell.convertFileSrc("/home/s/My Notes/week #1/a.pdf")).toBe(
      "asset://localhost/%2Fhome%2Fs%2FMy%20Notes%2Fweek%20%231%2Fa.pdf",
    );
    expect(shell.convertFileSrc("/a?b=1&c")).toBe("asset://localhost/%2Fa%3Fb%3D1%26c");
  });
});

describe("drag regions", () => {
  it.each<[string, { on: "region" | "button"; button: number; detail: number }, string[]]>([
    ["a press on the region drags", { on: "region", button: 0, detail: 1 }, ["shell.window.start_dragging"]],
    [
      "a double click toggles maximize",
      { on: "region", button: 0, detail: 2 },
      ["shell.window.internal_toggle_maximize"],
    ],
    ["the other button does nothing", { on: "region", button: 2, detail: 1 }, []],
    ["a control inside the region stays a control", { on: "button", button: 0, detail: 1 }, []],
  ])("%s", async (_, press, commands) => {
    const { shell: scripted, restore } = fake.installFakeShell({
      "shell.window.start_dragging": { error: "No mouse button is pressed to drag the window with." },
      "shell.window.internal_toggle_maximize": { result: null },
    });
    document.body.innerHTML = `<header ${shell.DRAG_REGION}><button>Close</button></header>`;
    const stop = shell.installDragRegions();
    try {
      const target = document.querySelector(press.on === "region" ? "header" : "button")!;
      target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: press.button, detail: press.detail }));
      await Promise.resolve();
      expect(scripted.calls.map((call) => call.command)).toEqual(commands);
    } finally {
      stop();
      restore();
    }
  });
});

describe("the scripted fake", () => {
  it("answers from its script, rejects what it does not know, and sends events to listeners", async () => {
    const { shell: scripted, restore } = fake.installFakeShell({
      "shell.app.version": { result: "0.2.1" },
      "shell.opener.open_url": { error: "Not allowed to open url file:///etc/passwd" },
      "shell.dialog.open": { run: (args) => ((args as { multiple?: boolean }).multiple ? ["/a", "/b"] : "/a") },
    });
    try {
      await expect(shell.appVersion()).resolves.toBe("0.2.1");
      await expect(shell.openUrl("file:///etc/passwd")).rejects.toBe("Not allowed to open url file:///etc/passwd");
      await expect(shell.openDialog({ multiple: true })).resolves.toEqual(["/a", "/b"]);
      await expect(shell.invoke("nope")).rejects.toBe("Command nope not found");

      const drops: unknown[] = [];
      const unlisten = await shell.listen(shell.dragEvents.drop, (payload) => drops.push(payload));
      scripted.emit(shell.dragEvents.drop, { paths: ["/x.png"], position: { x: 1, y: 2 } });
      unlisten();
      scripted.emit(shell.dragEvents.drop, { paths: ["/y.png"], position: { x: 1, y: 2 } });
      expect(drops).toEqual([{ paths: ["/x.png"], position: { x: 1, y: 2 } }]);
      expect(scripted.listeners(shell.dragEvents.drop)).toBe(0);
      expect(scripted.argsOf("shell.dialog.open")).toEqual([{ multiple: true }]);
    } finally {
      restore();
    }
    program({ "shell.app.version": json("0.2.1-real") });
    await expect(shell.appVersion()).resolves.toBe("0.2.1-real");
  });
});
