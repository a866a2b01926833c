import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import { hydrateRoot } from "react-dom/client";
import { renderToString } from "react-dom/server";
import userEvent from "@testing-library/user-event";
import { installFakeShell, type FakeShell, type Reply } from "../../api/fake_shell";
import { AppProvider, AppStore, defaultPrefs, setPrefs, type Route } from "../../state";
import { courseModel } from "../../test/course_models";
import { course } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";
import { AppRoot } from "../AppRoot";
import { preloadScreens } from "../screens";
import { boardGeometry } from "./background_geometry";
import { seededRandom } from "./seeded";

const bio = course(1, "Biology");
const cs = course(2, "CS 161 Operating Systems", null);

let shell: FakeShell;
let restore: () => void;
// The screens' code is fetched on first need; these tests look at a screen once routed.
beforeAll(preloadScreens);

beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs });
});
afterEach(() => restore?.());

function show(script: Record<string, Reply> = {}) {
  let store: AppStore;
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    ...signedIn([bio, cs]),
    "shell.window.minimize": { result: null },
    "shell.window.toggle_maximize": { result: null },
    "shell.window.close": { result: null },
    ...script,
  }));
  return store;
}
const rail = () => screen.getByRole("navigation", { name: "Courses and tools" });

describe("the window", () => {
  it("shows the title bar over the outline of a screen until the account and courses have answered, then keeps it", async () => {
    let answer!: (value: unknown) => void;
    show({ account_status: { run: () => new Promise((resolve) => (answer = resolve)) } });
    await waitFor(() => expect(shell.argsOf("list_courses")).toHaveLength(1));
    const titleBar = document.querySelector(".win > .titlebar");
    expect(titleBar).toHaveTextContent("Ardel");
    expect(document.querySelector(".app.bare > .opening[aria-busy='true']")).not.toBeNull();
    expect(document.querySelector(".rail, .board-bg")).toBeNull();
    await act(async () => answer({ email: "s@uni.edu" }));
    expect(await screen.findByRole("navigation", { name: "Courses and tools" })).toBeInTheDocument();
    expect(document.querySelector(".win > .titlebar")).toBe(titleBar);
    expect(document.querySelector(".opening")).toBeNull();
  });

  it("takes the prerendered page over in place, without a mismatch", async () => {
    ({ shell, restore } = installFakeShell({
      account_status: { result: null },
      list_courses: { result: [] },
    }));
    const container = document.createElement("div");
    container.innerHTML = renderToString(
      <AppProvider store={new AppStore()}>
        <AppRoot />
      </AppProvider>,
    );
    document.body.append(container);
    const titleBar = container.querySelector(".titlebar");
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const root = await act(async () =>
      hydrateRoot(
        container,
        <AppProvider store={new AppStore()}>
          <AppRoot />
        </AppProvider>,
      ),
    );
    await waitFor(() => expect(container.querySelector("h1")).toHaveTextContent("Welcome to Ardel"));
    expect(errors).not.toHaveBeenCalled();
    expect(container.querySelector(".titlebar")).toBe(titleBar);
    errors.mockRestore();
    act(() => root.unmount());
    container.remove();
  });

  it("with courses: the title bar and the rail around the screen", async () => {
    show();
    await screen.findByRole("navigation", { name: "Courses and tools" });
    expect(screen.getByText("Ardel", { selector: ".titlebar-title" })).toBeInTheDocument();
    expect(document.querySelector(".app")!.className).toBe("app");
    expect(screen.getByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
  });

  it.each<[string, Record<string, Reply>, string]>([
    ["signed out: sign-in without the rail", { account_status: { result: null } }, "Welcome to Ardel"],
    ["no courses: first start without the rail", { list_courses: { result: [] } }, "Hi, I’m your ardel."],
    [
      "offline with no courses: first start",
      { account_status: { error: { kind: "network", message: "x" } }, list_courses: { result: [] } },
      "Hi, I’m your ardel.",
    ],
  ])("%s", async (_, script, title) => {
    show(script);
    expect(await screen.findByRole("heading", { name: title })).toBeInTheDocument();
    expect(screen.queryByRole("navigation")).toBeNull();
    expect(document.querySelector(".app")!.className).toBe("app bare");
  });

  it("a course list that cannot be read shows why and tries again, never a blank window", async () => {
    show({ list_courses: { error: "database disk image is malformed" } });
    const fault = await screen.findByRole("alert");
    expect(fault).toHaveTextContent("database disk image is malformed");
    shell.script("list_courses", { result: [bio] });
    await userEvent.click(within(fault).getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("navigation", { name: "Courses and tools" })).toBeInTheDocument();
  });

  it("the title bar's controls drive the shell's window", async () => {
    show();
    await screen.findByRole("navigation");
    for (const name of ["Minimize", "Maximize", "Close"]) await userEvent.click(screen.getByRole("button", { name }));
    expect(shell.calls.filter((c) => c.command.startsWith("shell.window")).map((c) => c.command)).toEqual([
      "shell.window.minimize",
      "shell.window.toggle_maximize",
      "shell.window.close",
    ]);
    expect(document.querySelector(".titlebar")).toHaveAttribute("data-drag-region");
  });

  it("shows the drop overlay with its hint while something is dragged over, and the toast", async () => {
    const store = show();
    await screen.findByRole("navigation");
    await waitFor(() => expect(shell.listeners("shell:drag-enter")).toBe(1));
    act(() => shell.emit("shell:drag-enter", { paths: ["/h/x"], position: { x: 0, y: 0 } }));
    expect(document.querySelector(".drop-overlay .drop-card")).toHaveTextContent(
      "Drop files to add an assignment, or a folder to add a course",
    );
    act(() => shell.emit("shell:drag-leave", null));
    expect(document.querySelector(".drop-overlay")).toBeNull();
    act(() => store.toast("Added Biology · 3 files"));
    expect(screen.getByRole("status")).toHaveTextContent("Added Biology · 3 files");
  });
});

describe("the rail", () => {
  // The rail's buttons, in order: all assignments, each course (named by its badge, then its name), adding a course, the tools.
  const railLabels = [
    "All assignments",
    "BIO, Biology",
    "C161, CS 161 Operating Systems",
    "Add a course",
    "Flashcards",
    "Library",
    "Settings",
  ];

  it("lists all assignments, each course by its badge, adding a course and the tools, in order", async () => {
    show();
    const items = within(await screen.findByRole("navigation")).getAllByRole("button");
    expect(items.map((item) => item.getAttribute("aria-label"))).toEqual(railLabels);
    expect(items[1]).toHaveTextContent("BIO");
    expect(items[2]).toHaveTextContent("C161");
    expect(items[2]).toHaveAttribute("title", "CS 161 Operating Systems · no syllabus yet");
    expect(items[2].className).toBe("rail-item course waiting");
    expect(items[0]).toHaveAttribute("aria-current", "page");
  });

  it("a course goes to its Home; a tool goes to its screen and, clicked again, back", async () => {
    const store = show();
    await screen.findByRole("navigation");
    const route = () => store.getSnapshot().route as Route;
    await userEvent.click(within(rail()).getByRole("button", { name: "BIO, Biology" }));
    expect(route()).toEqual({ name: "home", courseId: 1 });
    expect(within(rail()).getByRole("button", { name: "BIO, Biology" })).toHaveClass("active");
    await userEvent.click(within(rail()).getByRole("button", { name: "Library" }));
    expect(route()).toEqual({ name: "library" });
    expect(screen.getByRole("heading", { name: "Library" })).toBeInTheDocument();
    await userEvent.click(within(rail()).getByRole("button", { name: "Library" }));
    expect(route()).toEqual({ name: "home", courseId: 1 });
  });

  it("adding a course picks a folder and is busy while it imports", async () => {
    let finish!: (value: unknown) => void;
    show({
      "shell.dialog.open": { result: "/h/Chem 201" },
      import_course: { run: () => new Promise((resolve) => (finish = resolve)) },
    });
    await screen.findByRole("navigation");
    await userEvent.click(within(rail()).getByRole("button", { name: "Add a course" }));
    const add = within(rail()).getByRole("button", { name: "Add a course" });
    // Pressed, it holds the focus: it refuses presses without dropping the focus.
    await waitFor(() => expect(add).toHaveAttribute("aria-disabled", "true"));
    expect(add).toHaveFocus();
    expect(add).toHaveClass("is-busy");
    shell.script("list_courses", { result: [bio, cs, course(3, "Chem 201")] });
    await act(async () => finish({ course: course(3, "Chem 201"), truncated: false }));
    expect(within(rail()).getByRole("button", { name: "C201, Chem 201" })).toHaveClass("active");
    expect(screen.getByRole("status")).toHaveTextContent("Added Chem 201 · 3 files");
  });

  it("a session route of a removed course shows Home for all courses", async () => {
    const store = show();
    await screen.findByRole("navigation");
    act(() => store.go({ name: "session", courseId: 9, sessionId: 1 }));
    expect(screen.getByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
  });

  const focusedLabel = () =>
    document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "";

  it("every control in the frame can be reached with the keyboard: the rail is one Tab stop walked with the arrows", async () => {
    show();
    await screen.findByRole("heading", { name: "Your assignments" });
    act(() => (document.activeElement as HTMLElement).blur());
    const reached: string[] = [];
    for (let i = 0; i < 5; i++) {
      await userEvent.tab();
      reached.push(focusedLabel());
    }
    expect(reached).toEqual(["Skip to content", "Minimize", "Maximize", "Close", "All assignments"]);
    await userEvent.tab();
    expect(rail()).not.toContainElement(document.activeElement as HTMLElement);
    await userEvent.tab({ shift: true });
    const walked = [focusedLabel()];
    for (let i = 0; i < railLabels.length; i++) {
      await userEvent.keyboard("{ArrowDown}");
      walked.push(focusedLabel());
    }
    expect(walked).toEqual([...railLabels, "All assignments"]);
    await userEvent.keyboard("{End}");
    expect(focusedLabel()).toBe("Settings");
    await userEvent.keyboard("{ArrowUp}");
    expect(focusedLabel()).toBe("Library");
    await userEvent.keyboard("{Home}");
    expect(focusedLabel()).toBe("All assignments");
  });

  it("with 61 courses, the screen's first control is six Tab presses away, and the rail's stop is the active course", async () => {
    const many = Array.from({ length: 61 }, (_, i) => course(i + 1, `Course ${i + 1}`));
    ({ shell, restore } = renderWithApp(<AppRoot />, signedIn(many)));
    await screen.findByRole("heading", { name: "Your assignments" });
    act(() => (document.activeElement as HTMLElement).blur());
    for (let i = 0; i < 6; i++) await userEvent.tab();
    expect(rail()).not.toContainElement(document.activeElement as HTMLElement);
    expect(document.activeElement?.closest(".titlebar")).toBeNull();
    await userEvent.click(within(rail()).getByRole("button", { name: /^C40, / }));
    act(() => (document.activeElement as HTMLElement).blur());
    for (let i = 0; i < 5; i++) await userEvent.tab();
    expect(focusedLabel()).toBe("C40, Course 40");
    // Adding a course stays below the scrolling list of courses.
    const add = within(rail()).getByRole("button", { name: "Add a course" });
    expect(add.closest(".rail-courses")).toBeNull();
  });

  it("after signing in, the focus is on Home's heading", async () => {
    ({ shell, restore } = renderWithApp(<AppRoot />, {
      account_status: { result: null },
      list_courses: { result: [bio] },
      account_start: { result: null },
      account_verify: { result: { email: "s@uni.edu" } },
    }));
    await userEvent.type(await screen.findByRole("textbox"), "s@uni.edu{Enter}");
    await userEvent.type(await screen.findByRole("textbox"), "123456{Enter}");
    const home = await screen.findByRole("heading", { name: "Your assignments" });
    await waitFor(() => expect(home).toHaveFocus());
  });

  it("Skip to content and every navigation put the focus on the screen's heading", async () => {
    show();
    await screen.findByRole("heading", { name: "Your assignments" });
    await waitFor(() => expect(screen.getByRole("heading", { name: "Your assignments" })).toHaveFocus());
    await userEvent.click(within(rail()).getByRole("button", { name: "Library" }));
    await waitFor(() => expect(screen.getByRole("heading", { name: "Library" })).toHaveFocus());
    act(() => (document.activeElement as HTMLElement).blur());
    await userEvent.tab();
    expect(focusedLabel()).toBe("Skip to content");
    await userEvent.keyboard("{Enter}");
    expect(screen.getByRole("heading", { name: "Library" })).toHaveFocus();
  });
});

describe("the board background", () => {
  it("seededRandom gives the same numbers in [0, 1) for the same seed", () => {
    const a = seededRandom("home");
    const b = seededRandom("home");
    const first = [a(), a(), a()];
    expect([b(), b(), b()]).toEqual(first);
    expect(first.every((n) => n >= 0 && n < 1)).toBe(true);
    expect(seededRandom("board:1")()).not.toBe(first[0]);
  });

  it("places six smudges when on, and at most six doodles at their anchors", () => {
    const ids = ["pencil", "bulb", "star", "coffee", "squiggle", "book", "atom"];
    const geometry = boardGeometry("home", ids, true, 1200, 760);
    expect(geometry.smudges).toHaveLength(6);
    expect(geometry.doodles).toHaveLength(6);
    expect(boardGeometry("home", ids, false, 1200, 760).smudges).toEqual([]);
    expect(boardGeometry("home", ids, true, 1200, 760)).toEqual(geometry);
    const [first] = geometry.doodles;
    expect(Math.abs(first.x - 0.07 * 1200)).toBeLessThanOrEqual(20);
    expect(Math.abs(first.y - 0.2 * 760)).toBeLessThanOrEqual(20);
    for (const doodle of geometry.doodles) {
      expect(doodle.scale).toBeGreaterThanOrEqual(1.8);
      expect(doodle.scale).toBeLessThanOrEqual(3);
      expect(doodle.opacity).toBeGreaterThanOrEqual(0.07);
      expect(doodle.opacity).toBeLessThanOrEqual(0.11);
    }
    expect(boardGeometry("home", ids, false, 600, 400).doodles[0].scale).toBeLessThanOrEqual(1.5);
  });

  it("draws the default doodles, and none when they are off", async () => {
    show();
    await screen.findByRole("navigation");
    const board = document.querySelector(".board-bg")!;
    expect(board).toHaveAttribute("aria-hidden", "true");
    expect(board.querySelectorAll(".doodle")).toHaveLength(6);
    act(() => setPrefs({ doodles: "off" }));
    expect(board.querySelectorAll(".doodle")).toHaveLength(0);
  });

  it("with course doodles and the pick failing, draws doodles chosen from the course's words", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    setPrefs({ doodles: "course" });
    const store = show({
      course_doodles: { result: null },
      pick_course_doodles: { error: { kind: "network", message: "offline" } },
      course_model: { result: courseModel({ title: "Distributed systems" }) },
    });
    await screen.findByRole("navigation");
    act(() => store.go({ name: "course", courseId: 1 }));
    const drawn = () =>
      [...document.querySelectorAll<SVGElement>(".board-bg .doodle")].map((g) => g.dataset.doodle).sort();
    await waitFor(() => expect(drawn()).toEqual(["clock", "dna", "flask", "nodes", "server", "sync"]));
    expect(warn).toHaveBeenCalledWith("doodle pick: offline");
    expect(shell.argsOf("course_doodles")).toEqual([{ courseId: 1 }]);
    // "Biology" and the model's title: nodes and server (two tags each), clock, sync, flask, dna. Asked once per run.
    act(() => store.go({ name: "board", courseId: 1 }));
    expect(shell.argsOf("course_doodles")).toHaveLength(1);
  });
});
