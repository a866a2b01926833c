import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeShell, Reply } from "../../api/fake_shell";
import { AppRoot } from "../../app";
import { defaultPrefs, getPrefs, setPrefs, type AppStore, type Prefs, type SettingsTab } from "../../state";
import { classBaseReply } from "../../test/class_base";
import { course } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";
import { platformName } from "./about";
import { packagesMatching, type LicenceData } from "./licences";
import { readingSection } from "./reading_position";
import { sectionsMatching } from "./sections";

const licences: LicenceData = {
  packages: [
    { source: "program", name: "Ardel", version: "0.2.1", license: "GPL-3.0-or-later", text: 0 },
    { source: "frontend", name: "react", version: "18.3.1", license: "MIT", text: 1 },
    { source: "frontend", name: "fastdom", version: "1.0.12", license: "MIT", text: -1 },
    { source: "runtime", name: "libwebkit2gtk-4.1-0", version: "2.50.6-1", license: "BSD-2-clause", text: 2 },
  ],
  texts: ["GNU GENERAL PUBLIC LICENSE", "MIT License\n\nCopyright (c) Meta", "Format: https://www.debian.org/"],
};
vi.mock("virtual:licences", () => ({ default: licences }));

const bio = course(1, "Biology");
let shell: FakeShell;
let restore: () => void;
let store: AppStore;
beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs, setupDone: true });
});
afterEach(() => {
  restore?.();
  vi.restoreAllMocks();
});

async function settings(tab?: SettingsTab, script: Record<string, Reply> = {}, prefs: Partial<Prefs> = {}) {
  setPrefs(prefs);
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    ...signedIn([bio], "sam@uni.edu"),
    class_base: classBaseReply("/home/sam/Documents/Ardel"),
    "shell.app.version": { result: "0.2.1" },
    ...script,
  }));
  await screen.findByRole("navigation", { name: "Courses and tools" });
  act(() => store.go({ name: "settings", tab }));
  await screen.findByRole("heading", { level: 1, name: "Settings" });
}
const searchBox = () => screen.getByRole("searchbox", { name: "Search settings" });
const navNames = () =>
  within(screen.getByRole("navigation", { name: "Settings sections" }))
    .queryAllByRole("button")
    .map((b) => b.textContent);
const section = (name: string) => screen.getByRole("region", { name });
const current = () =>
  within(screen.getByRole("navigation", { name: "Settings sections" })).getByRole("button", { current: true })
    .textContent;

describe("searching Settings", () => {
  it("shows only the sections every word matches, says when none does, and Escape clears the search", async () => {
    await settings();
    expect(navNames()).toEqual([
      "Account",
      "Files",
      "Your kinds of work",
      "The board",
      "Tips & shortcuts",
      "Updates",
      "Feedback & about",
    ]);
    await userEvent.type(searchBox(), "Doodles");
    expect(navNames()).toEqual(["The board"]);
    expect(screen.queryByRole("region", { name: "Account" })).toBeNull();
    await userEvent.clear(searchBox());
    await userEvent.type(searchBox(), " sign   out ");
    expect(navNames()).toEqual(["Account"]);
    await userEvent.clear(searchBox());
    await userEvent.type(searchBox(), "quantum");
    expect(navNames()).toEqual([]);
    expect(
      screen.getByText("No settings match “quantum”. Try “folders”, “doodles” or “shortcuts”."),
    ).toBeInTheDocument();

    const back = vi.fn();
    window.addEventListener("keydown", back);
    await userEvent.type(searchBox(), "{Escape}");
    window.removeEventListener("keydown", back);
    expect(searchBox()).toHaveValue("");
    expect(back).not.toHaveBeenCalled();
    expect(navNames()).toHaveLength(7);
    expect(store.getSnapshot().route).toEqual({ name: "settings", tab: undefined });
  });

  it("keeps what was typed in a section a search hides", async () => {
    await settings();
    await userEvent.type(screen.getByRole("textbox", { name: "Your feedback" }), "The board is calm");
    await userEvent.type(searchBox(), "doodles");
    await userEvent.clear(searchBox());
    expect(screen.getByRole("textbox", { name: "Your feedback" })).toHaveValue("The board is calm");
  });

  it("Ctrl+F anywhere on the screen focuses the search and selects what it holds", async () => {
    await settings();
    await userEvent.type(searchBox(), "feedback");
    await userEvent.click(screen.getByRole("textbox", { name: "Your feedback" }));
    const press = new KeyboardEvent("keydown", { key: "F", ctrlKey: true, cancelable: true, bubbles: true });
    act(() => void document.activeElement!.dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    expect(searchBox()).toHaveFocus();
    const input = searchBox() as HTMLInputElement;
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 8]);
  });

  it.each([
    ["doodles", ["board"]],
    ["sign out", ["account"]],
    ["LICENSES", ["general"]],
    ["code", ["work"]],
    ["help", ["help", "general"]],
    ["", ["account", "files", "work", "board", "help", "updates", "general"]],
    ["board chalk", ["board"]],
    ["board nothing", []],
  ])("%j matches %j", (query, ids) => expect(sectionsMatching(query).map((s) => s.id)).toEqual(ids));
});

describe("following the reading position", () => {
  // A column 500 px high at y 100 holding the seven sections, each 400 px high.
  function lay(column: HTMLElement) {
    let scrollTop = 0;
    Object.defineProperties(column, {
      scrollTop: { get: () => scrollTop, set: (v: number) => (scrollTop = v), configurable: true },
      scrollHeight: { value: 2800, configurable: true },
      clientHeight: { value: 500, configurable: true },
    });
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      if (this === column) return DOMRect.fromRect({ x: 0, y: 100, width: 600, height: 500 });
      const sections = [...column.querySelectorAll(".settings-section")];
      const index = sections.indexOf(this);
      if (index < 0) return DOMRect.fromRect();
      return DOMRect.fromRect({ x: 0, y: 100 + index * 400 - scrollTop, width: 600, height: 400 });
    });
    column.scrollTo = ((options: ScrollToOptions) => {
      scrollTop = Math.min(options.top ?? 0, 2300);
      fireEvent.scroll(column);
    }) as typeof column.scrollTo;
    return (to: number) => {
      scrollTop = to;
      fireEvent.scroll(column);
    };
  }

  it("makes current the highest section in the column's top 30 %, and the last one at the end", async () => {
    await settings();
    const scroll = lay(document.querySelector<HTMLElement>(".settings")!);
    expect(current()).toBe("Account");
    scroll(390);
    expect(current()).toBe("Account");
    scroll(450);
    expect(current()).toBe("Files");
    scroll(1650);
    expect(current()).toBe("Tips & shortcuts");
    scroll(2298);
    expect(current()).toBe("Feedback & about");
  });

  it("a click in the navigation scrolls that section to the top smoothly; a route's tab opens there at once", async () => {
    await settings();
    const column = document.querySelector<HTMLElement>(".settings")!;
    lay(column);
    const scrollTo = vi.spyOn(column, "scrollTo");
    await userEvent.click(screen.getByRole("button", { name: "The board" }));
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 1200, behavior: "smooth" });
    expect(current()).toBe("The board");
  });

  it.each<[SettingsTab, string]>([
    ["account", "Account"],
    ["preferences", "Files"],
    ["help", "Tips & shortcuts"],
    ["general", "Feedback & about"],
  ])("the tab %s opens at %s", async (tab, title) => {
    await settings(tab);
    expect(current()).toBe(title);
  });

  it.each([
    ["the top of the column", 0, "a"],
    ["a section reaching into the band from above", 150, "a"],
    ["the next section once the first has left the band", 260, "b"],
    ["the last section at the end", 1000 - 300 - 2, "c"],
  ])("%s", (_, scrollTop, id) => {
    const boxes = [
      { id: "a", top: 0 - scrollTop, bottom: 250 - scrollTop },
      { id: "b", top: 250 - scrollTop, bottom: 600 - scrollTop },
      { id: "c", top: 600 - scrollTop, bottom: 1000 - scrollTop },
    ];
    expect(readingSection({ top: 0, height: 300, scrollTop, scrollHeight: 1000, clientHeight: 300 }, boxes)).toBe(id);
  });
});

describe("the sections", () => {
  it("Account: a skeleton until the account loads, then who is signed in; signing out leaves for sign-in", async () => {
    let answer: (account: unknown) => void = () => {};
    let asked = 0;
    // The app asks once when it starts; the screen asks again when it opens.
    await settings(undefined, {
      account_status: {
        run: () => (++asked === 1 ? { email: "sam@uni.edu" } : new Promise((resolve) => (answer = resolve))),
      },
    });
    expect(section("Account").querySelector(".skel")).not.toBeNull();
    act(() => answer({ email: "sam@uni.edu" }));
    await waitFor(() => expect(section("Account")).toHaveTextContent("Signed in assam@uni.edu"));
    shell.script("account_sign_out", { result: null });
    await userEvent.click(within(section("Account")).getByRole("button", { name: "Sign out" }));
    expect(await screen.findByRole("heading", { name: "Welcome to Ardel" })).toBeInTheDocument();
  });

  it("Account: when the account service says nobody is signed in, it says so and Sign in leaves for sign-in", async () => {
    let asked = 0;
    await settings(undefined, { account_status: { run: () => (++asked === 1 ? { email: "sam@uni.edu" } : null) } });
    const account = section("Account");
    expect(await within(account).findByText("You’re signed out.")).toBeInTheDocument();
    expect(account.querySelector(".skel")).toBeNull();
    await userEvent.click(within(account).getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("heading", { name: "Welcome to Ardel" })).toBeInTheDocument();
    expect(shell.argsOf("account_sign_out")).toEqual([]);
  });

  it("Account: a failed sign-out says why and stays signed in", async () => {
    await settings(undefined, {
      account_sign_out: { error: { kind: "server", message: "The keyring is locked. Unlock it and try again." } },
    });
    await userEvent.click(await within(section("Account")).findByRole("button", { name: "Sign out" }));
    expect(await within(section("Account")).findByRole("alert")).toHaveTextContent("The keyring is locked.");
    expect(store.getSnapshot().account).toEqual({ email: "sam@uni.edu" });
    expect(screen.getByRole("heading", { level: 1, name: "Settings" })).toBeInTheDocument();
  });

  it("Files: the class folder class_base names, changing where, and back to Documents only while a base is set", async () => {
    await settings("preferences", { "shell.dialog.open": { result: "/home/sam/School" } });
    const files = section("Files");
    await waitFor(() =>
      expect(files).toHaveTextContent(
        "New classes go in /home/sam/Documents/Ardel, each assignment with a Brief and a My work folder.",
      ),
    );
    expect(within(files).queryByRole("button", { name: "Back to Documents" })).toBeNull();
    await userEvent.click(within(files).getByRole("button", { name: "Change where" }));
    expect(shell.argsOf("shell.dialog.open")).toEqual([
      { title: "Where should Ardel keep your class folders?", directory: true },
    ]);
    await waitFor(() => expect(getPrefs().folderBase).toBe("/home/sam/School"));
    await waitFor(() => expect(files).toHaveTextContent("New classes go in /home/sam/School,"));
    await userEvent.click(within(files).getByRole("radio", { name: /I keep my own folders/ }));
    expect(getPrefs().folders).toBe("own");
    expect(within(files).queryByRole("button", { name: "Change where" })).toBeNull();
    expect(within(files).queryByRole("button", { name: "Back to Documents" })).toBeNull();
    await userEvent.click(within(files).getByRole("radio", { name: /Make folders for me/ }));
    await userEvent.click(within(files).getByRole("button", { name: "Back to Documents" }));
    expect(getPrefs().folderBase).toBeNull();
  });

  it("Files: a failing class_base keeps the neutral text", async () => {
    await settings("preferences", { class_base: { error: "No Documents folder" } });
    await waitFor(() => expect(shell.argsOf("class_base").length).toBeGreaterThan(0));
    expect(section("Files")).toHaveTextContent("New classes go in Documents/Ardel,");
  });

  it("Your kinds of work: the code place shows with no kind chosen or with Coding, not for Writing alone", async () => {
    await settings();
    const work = section("Your kinds of work");
    expect(within(work).getByRole("radiogroup", { name: "Where you write code" })).toBeInTheDocument();
    await userEvent.click(within(work).getByRole("checkbox", { name: /Writing/ }));
    expect(getPrefs().work).toEqual(["writing"]);
    expect(within(work).getByRole("checkbox", { name: /Writing/ })).toHaveAttribute("aria-checked", "true");
    expect(within(work).queryByRole("radiogroup", { name: "Where you write code" })).toBeNull();
    await userEvent.click(within(work).getByRole("checkbox", { name: /Coding/ }));
    await userEvent.click(within(work).getByRole("radio", { name: /In VS Code/ }));
    expect(getPrefs()).toMatchObject({ work: ["writing", "coding"], code: "vscode" });
  });

  it("The board: the doodles and the smudges change the background at once", async () => {
    await settings();
    const board = section("The board");
    const doodles = () => document.querySelectorAll(".board-bg .doodle").length;
    const smudges = () => document.querySelectorAll(".board-bg ellipse").length;
    expect([doodles(), smudges()]).toEqual([6, 0]);
    await userEvent.click(within(board).getByRole("radio", { name: /Plain board/ }));
    expect(getPrefs().doodles).toBe("off");
    expect(doodles()).toBe(0);
    await userEvent.click(within(board).getByRole("switch", { name: "Chalk smudges" }));
    expect(getPrefs().smudges).toBe(true);
    expect(smudges()).toBe(6);
  });

  it("Tips & shortcuts: tips show again, and the keys are listed", async () => {
    await settings("help", {}, { tipsSeen: ["home", "course"] });
    const help = section("Tips & shortcuts");
    await userEvent.click(within(help).getByRole("button", { name: "Show tips again" }));
    expect(getPrefs().tipsSeen).toEqual([]);
    expect(screen.getByRole("status")).toHaveTextContent("Tips will show again as you open each screen");
    expect([...help.querySelectorAll(".keys dt")].map((k) => k.textContent)).toEqual([
      "← →",
      "Esc",
      "Alt ←",
      "Ctrl F",
      "Enter",
    ]);
  });

  it("Updates: the updates section is in its place", async () => {
    await settings(undefined, { "shell.updater.check": { result: null } });
    expect(within(section("Updates")).getByRole("button", { name: "Check for updates" })).toBeInTheDocument();
  });

  it("Feedback: sends the trimmed text with the version and course count, clears it and thanks", async () => {
    await settings("general", { send_feedback: { result: null } });
    const box = screen.getByRole("textbox", { name: "Your feedback" });
    const send = screen.getByRole("button", { name: "Send" });
    expect(send).toBeDisabled();
    await userEvent.type(box, "   ");
    expect(send).toBeDisabled();
    await userEvent.type(box, "The plan was clear.  ");
    await userEvent.click(send);
    expect(shell.argsOf("send_feedback")).toEqual([
      { kind: "feedback", text: "The plan was clear.", meta: { version: "0.2.1", courses: 1 } },
    ]);
    expect(await screen.findByRole("status")).toHaveTextContent("Thanks — sent");
    expect(box).toHaveValue("");
  });

  it("Feedback: what is typed while a send runs is not wiped when it ends", async () => {
    let sent: (value: null) => void = () => {};
    await settings("general", { send_feedback: { run: () => new Promise((resolve) => (sent = resolve)) } });
    const box = screen.getByRole("textbox", { name: "Your feedback" });
    await userEvent.type(box, "The plan was clear.");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(box).toHaveAttribute("readonly");
    await userEvent.type(box, " And one more thing");
    expect(box).toHaveValue("The plan was clear.");
    act(() => sent(null));
    expect(await screen.findByRole("status")).toHaveTextContent("Thanks — sent");
    expect(box).toHaveValue("");
    expect(box).not.toHaveAttribute("readonly");
    await userEvent.type(box, "And one more thing");
    expect(box).toHaveValue("And one more thing");
  });

  it("Feedback: a failed send keeps the text and toasts why", async () => {
    await settings("general", { send_feedback: { error: { kind: "network", message: "I couldn’t reach Ardel." } } });
    const box = screen.getByRole("textbox", { name: "Your feedback" });
    await userEvent.type(box, "Lost my notes");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("I couldn’t reach Ardel.");
    expect(box).toHaveValue("Lost my notes");
  });

  it.each<[string, Reply, string | null]>([
    ["opens a mail to the support address", { result: null }, null],
    ["toasts the address when no mail program opens", { error: "No mail program" }, "help@ardel.app"],
  ])("the support address %s", async (_, reply, toast) => {
    await settings("general", { "shell.opener.open_url": reply });
    await userEvent.click(screen.getByRole("button", { name: "help@ardel.app" }));
    expect(shell.argsOf("shell.opener.open_url")).toEqual([{ url: "mailto:help@ardel.app", with: null }]);
    if (toast) expect(await screen.findByRole("status")).toHaveTextContent(toast);
    else expect(screen.queryByRole("status")).toBeNull();
  });

  it("Error reports: turning them off stores “off” and selects “Don’t send”; the caption says what is taken out", async () => {
    await settings("general");
    const dont = screen.getByRole("button", { name: "Don’t send" });
    expect(screen.getByRole("button", { name: "Send them" })).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(dont);
    expect(localStorage.getItem("ardel.sendErrors")).toBe("off");
    expect(dont).toHaveAttribute("aria-pressed", "true");
    expect(section("Feedback & about")).toHaveTextContent(
      "Paths, home folders and email addresses are taken out first.",
    );
  });

  it("About: the course folders and the version line", async () => {
    await settings("general");
    const about = section("Feedback & about");
    expect(about).toHaveTextContent("Biology/h/Biology");
    await waitFor(() => expect(about).toHaveTextContent(/Ardel 0\.2\.1 · beta · (Linux|Mac|Windows)$/));
  });

  it.each([
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "Linux"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15", "Mac"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120", "Windows"],
  ])("the platform of %s is %s", (agent, name) => expect(platformName(agent)).toBe(name));

  it("Licences: load when asked, search by name or licence, and open one row at a time", async () => {
    await settings("general");
    await userEvent.click(screen.getByRole("button", { name: "Show licences" }));
    const search = await screen.findByRole("searchbox", { name: "Search licences" });
    expect(search).toHaveAttribute("placeholder", "Search 4 packages");
    const rows = () => document.querySelectorAll(".licence-row");
    expect(rows()).toHaveLength(4);
    expect(rows()[3]).toHaveTextContent("libwebkit2gtk-4.1-02.50.6-1 · System libraryBSD-2-clause");

    await userEvent.click(screen.getByRole("button", { name: /^react/ }));
    expect(screen.getByRole("button", { name: /^react/ })).toHaveAttribute("aria-expanded", "true");
    expect(document.querySelector(".licence-text")).toHaveTextContent("Copyright (c) Meta");
    await userEvent.click(screen.getByRole("button", { name: /^fastdom/ }));
    expect(screen.getByRole("button", { name: /^react/ })).toHaveAttribute("aria-expanded", "false");
    expect(
      screen.getByText("This package doesn’t include a licence file. It’s published under MIT."),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: /^fastdom/ }));
    expect(document.querySelector(".licence-none")).toBeNull();

    await userEvent.type(search, "gpl");
    expect([...rows()].map((r) => r.querySelector(".licence-name")!.textContent)).toEqual(["Ardel"]);
    await userEvent.clear(search);
    await userEvent.type(search, "zzz");
    expect(screen.getByText("No package by that name")).toBeInTheDocument();
  });

  it.each([
    ["MIT", ["react", "fastdom"]],
    ["  REACT ", ["react"]],
    ["react mit", ["react"]],
    ["", ["Ardel", "react", "fastdom", "libwebkit2gtk-4.1-0"]],
  ])("packages matching %j", (query, names) =>
    expect(packagesMatching(licences.packages, query).map((p) => p.name)).toEqual(names),
  );
});
