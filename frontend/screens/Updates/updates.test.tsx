import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../../api/fake_shell";
import { getPrefs, setPrefs } from "../../state";
import {
  checkForUpdate,
  dismissUpdate,
  getUpdateState,
  PostUpdateNotes,
  UPDATE_CHECK_INTERVAL_MS,
  UpdateBanner,
  UpdatesSection,
  WhatsNewText,
} from ".";
import { resetUpdateState } from "./update_state";

const release = (version: string, body: string | null = "- faster\n- calmer") => ({
  rid: 7,
  version,
  currentVersion: "0.2.1",
  date: null,
  body,
  rawJson: { version },
});

let shell: FakeShell;
let restore: () => void;

beforeEach(() => {
  resetUpdateState();
  setPrefs({ lastVersion: null, pendingNotes: null });
  ({ shell, restore } = installFakeShell({
    "shell.app.version": { result: "0.2.1" },
    "shell.updater.check": { result: release("0.2.2") },
  }));
});
afterEach(() => {
  restore();
  vi.useRealTimers();
});

describe("checking", () => {
  it("keeps the last update when a check fails and makes one request for two checks at once", async () => {
    await Promise.all([checkForUpdate(), checkForUpdate()]);
    expect(shell.argsOf("shell.updater.check")).toHaveLength(1);
    expect(getUpdateState().update?.version).toBe("0.2.2");
    expect(getUpdateState().update?.body).toBe("- faster\n- calmer");

    shell.script("shell.updater.check", { error: "offline" });
    await checkForUpdate();
    expect(getUpdateState()).toMatchObject({ failed: true, checking: false });
    expect(getUpdateState().update?.version).toBe("0.2.2");
  });

  it.each([
    ["the same version stays hidden", "0.2.2", true],
    ["another version shows again", "0.2.3", false],
  ])("after Later, %s", async (_, next, hidden) => {
    await checkForUpdate();
    dismissUpdate();
    shell.script("shell.updater.check", { result: release(next) });
    await checkForUpdate();
    expect(getUpdateState().dismissed).toBe(hidden);
  });

  it("checks when the banner first shows and every six hours", async () => {
    vi.useFakeTimers();
    render(<UpdateBanner />);
    await act(async () => {});
    expect(shell.argsOf("shell.updater.check")).toHaveLength(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    });
    expect(shell.argsOf("shell.updater.check")).toHaveLength(2);
  });
});

describe("the banner", () => {
  it("offers the notes and installs with the update's handle, remembering the notes", async () => {
    shell.script("shell.updater.download_and_install", { result: null });
    render(<UpdateBanner />);
    const bar = await screen.findByRole("status");
    expect(within(bar).getByText("Ardel 0.2.2 is ready.")).toBeInTheDocument();
    await userEvent.click(within(bar).getByRole("button", { name: "What’s new" }));
    const dialog = screen.getByRole("dialog", { name: "What’s new in Ardel 0.2.2" });
    expect(
      within(dialog)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual(["faster", "calmer"]);

    await userEvent.click(within(dialog).getByRole("button", { name: "Restart to update" }));
    expect(shell.argsOf("shell.updater.download_and_install")).toEqual([{ rid: 7 }]);
    expect(getPrefs().pendingNotes).toEqual({ version: "0.2.2", notes: "- faster\n- calmer" });
  });

  it("says when the update did not install and then offers only Later", async () => {
    shell.script("shell.updater.check", { result: release("0.2.2", null) });
    shell.script("shell.updater.download_and_install", { error: "The update's signature doesn't match the download." });
    render(<UpdateBanner />);
    const bar = await screen.findByRole("status");
    expect(within(bar).queryByRole("button", { name: "What’s new" })).toBeNull();
    await userEvent.click(within(bar).getByRole("button", { name: "Restart to update" }));
    expect(await within(bar).findByText("The update didn’t install. Try again later.")).toBeInTheDocument();
    expect(
      within(bar)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-label") ?? b.textContent),
    ).toEqual(["Later"]);
    await userEvent.click(within(bar).getByRole("button", { name: "Later" }));
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("release notes after an update", () => {
  it.each([
    ["the very first start shows nothing", null, null, false],
    [
      "the first start of the new version shows the notes once",
      "0.2.0",
      { version: "0.2.1", notes: "- one\n- two" },
      true,
    ],
    ["notes of another version are not shown", "0.2.0", { version: "0.2.2", notes: "- x" }, false],
    ["an update without notes shows nothing", "0.2.0", { version: "0.2.1", notes: "" }, false],
  ])("%s", async (_, lastVersion, pendingNotes, shown) => {
    setPrefs({ lastVersion, pendingNotes });
    render(<PostUpdateNotes />);
    await act(async () => {});
    expect(getPrefs().lastVersion).toBe("0.2.1");
    expect(getPrefs().pendingNotes).toBeNull();
    const dialog = screen.queryByRole("dialog");
    expect(dialog !== null).toBe(shown);
    if (dialog) {
      expect(dialog).toHaveAccessibleName("What’s new in Ardel 0.2.1");
      expect(within(dialog).getAllByRole("listitem")).toHaveLength(2);
      await userEvent.click(within(dialog).getByRole("button", { name: "Got it" }));
      expect(screen.queryByRole("dialog")).toBeNull();
    }
  });

  it("keeps the notes of a failed install while the version has not changed", async () => {
    setPrefs({ lastVersion: "0.2.1", pendingNotes: { version: "0.2.2", notes: "- x" } });
    render(<PostUpdateNotes />);
    await act(async () => {});
    expect(getPrefs().pendingNotes).toEqual({ version: "0.2.2", notes: "- x" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the Settings section", () => {
  it("walks from not checked to up to date and to an update", async () => {
    shell.script("shell.updater.check", { result: null });
    render(<UpdatesSection />);
    expect(await screen.findByText(/Ardel 0\.2\.1\. Not checked yet\./)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText(/You’re up to date\. Checked/)).toBeInTheDocument();

    shell.script("shell.updater.check", { error: "offline" });
    await userEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText(/Couldn’t check just now\. Are you online\?/)).toBeInTheDocument();

    shell.script("shell.updater.check", { result: release("0.2.2") });
    await userEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText(/Ardel 0\.2\.2 is ready\./)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Restart to update" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "What’s new" })).toBeInTheDocument();
  });
});

describe("WhatsNewText", () => {
  it("turns dashed, starred and bulleted lines into lists between paragraphs", () => {
    const { container } = render(<WhatsNewText text={"Intro\n- a\n* b\n\nMiddle\n• c\n-not an item"} />);
    const root = container.querySelector(".whats-new");
    expect([...(root?.children ?? [])].map((el) => `${el.tagName}:${el.textContent}`)).toEqual([
      "P:Intro",
      "UL:ab",
      "P:Middle",
      "UL:c",
      "P:-not an item",
    ]);
  });
});
