import { screen, waitFor } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Reply } from "../api/fake_shell";
import { defaultPrefs, KEPT_COURSES_KEY, keptCourses, setPrefs, SIGNED_IN_START, START_HINT_KEY } from "../state";
import { startScreens } from "./FirstScreen";
import { startChoice, takeStartScreen, writeKeptHome } from "./start_choice";

// The page as the build writes it: both first screens in the root, the choosing style, and
// the mark the head script sets for a start that was signed in last time.
let drawn = "";
beforeAll(async () => {
  const { signedOut, signedIn } = await startScreens();
  // Without React's note that layout effects do not run where the page is drawn ahead of time.
  const notes = vi.spyOn(console, "error").mockImplementation(() => {});
  drawn = renderToString(signedOut) + renderToString(signedIn);
  notes.mockRestore();
});
function prerenderedPage(signedInMark: boolean) {
  document.head.innerHTML = `<style id="${startChoice.styleId}"></style>`;
  document.body.innerHTML = `<div id="root">${drawn}</div>`;
  if (signedInMark) document.documentElement.setAttribute(startChoice.attribute, SIGNED_IN_START);
  else document.documentElement.removeAttribute(startChoice.attribute);
}

let restore: (() => void) | undefined;
beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs, doodles: "off", smudges: false });
});
afterEach(() => {
  restore?.();
  document.body.innerHTML = "";
});

/**
 * Loads the app as the page's entry does, over the painted page, with its own module graph
 * (the start runs once per graph): the start's first calls go out first when `early`.
 */
async function bootApp(signedInMark: boolean, script: Record<string, Reply>, early: boolean) {
  prerenderedPage(signedInMark);
  vi.resetModules();
  const { installFakeShell } = await import("../api/fake_shell");
  const installed = installFakeShell({ report_error: { result: null }, ...script });
  restore = installed.restore;
  if (early) (await import("../api/early")).callEarly();
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  return { shell: installed.shell, errors, run: () => import("../boot") };
}

const bio = {
  id: 1,
  name: "BIO 110",
  code: "BIO 110",
  folder: "/c/bio",
  fileCount: 1,
  assignmentCount: 0,
  syllabusFileId: null,
};

describe("the two first screens drawn into the page", () => {
  it.each([
    [false, "signed-out", "Welcome to Ardel"],
    [true, "signed-in", null],
  ] as const)("with the signed-in mark %s, keeps the %s screen alone", async (mark, kept, heading) => {
    prerenderedPage(mark);
    expect(takeStartScreen(document)).toBe(kept);
    const root = document.getElementById("root")!;
    expect(root.children).toHaveLength(1);
    expect(root.querySelector("h1")?.textContent ?? null).toBe(heading);
    expect(root.querySelector(".opening") !== null).toBe(kept === "signed-in");
    expect(document.getElementById(startChoice.styleId)).toBeNull();
    expect(document.documentElement.hasAttribute(startChoice.attribute)).toBe(false);
  });

  it("leaves a page without them alone", () => {
    document.body.innerHTML = `<div id="root"></div>`;
    expect(takeStartScreen(document)).toBeNull();
  });
});

describe("taking over the painted sign-in", () => {
  async function boot(script: Record<string, Reply>) {
    const { errors, run } = await bootApp(false, { list_courses: { result: [] }, ...script }, false);
    const painted = document.querySelector("h1")!;
    // Typed before the app ran.
    document.querySelector<HTMLInputElement>('input[type="email"]')!.value = "sam@uni.edu";
    await run();
    return { painted, errors };
  }

  it("keeps the painted form, with what was typed into it, when nobody is signed in", async () => {
    const { painted, errors } = await boot({ account_status: { result: null } });
    await waitFor(() => expect(screen.getByRole("button", { name: "Send code" })).toBeEnabled());
    expect(screen.getByRole("heading", { name: "Welcome to Ardel" })).toBe(painted);
    expect(screen.getByRole("textbox", { name: "Email" })).toHaveValue("sam@uni.edu");
    expect(errors).not.toHaveBeenCalled();
    expect(localStorage.getItem(START_HINT_KEY)).toBeNull();
  });

  it("shows the first start instead when the student is signed in after all, and remembers it", async () => {
    await boot({ account_status: { result: { email: "sam@uni.edu" } } });
    expect(await screen.findByRole("heading", { name: "Hi, I’m your ardel." })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Welcome to Ardel" })).toBeNull();
    expect(localStorage.getItem(START_HINT_KEY)).toBe(SIGNED_IN_START);
  });
});

describe("taking over the outline of a signed-in start", () => {
  async function boot(account: Reply) {
    performance.clearMarks();
    const { shell, errors, run } = await bootApp(
      true,
      {
        account_status: account,
        list_courses: { result: [bio] },
        list_assignments: { result: [] },
        due_count: { result: 0 },
        course_doodles: { result: [] },
        "shell.window.minimize": { result: null },
      },
      true,
    );
    await run();
    return { shell, errors };
  }
  const asked = (shell: { calls: { command: string }[] }, command: string) =>
    shell.calls.filter((call) => call.command === command).length;

  it("shows Home in its place, asking for the account and the courses once", async () => {
    const { shell, errors } = await boot({ result: { email: "sam@uni.edu" } });
    expect(await screen.findByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
    expect(document.querySelector(".opening")).toBeNull();
    expect([asked(shell, "account_status"), asked(shell, "list_courses")]).toEqual([1, 1]);
    expect(errors).not.toHaveBeenCalled();
    // The early answer goes to one taker: a later ask asks the program again.
    const { accountApi } = await import("../api");
    await accountApi.account();
    expect(asked(shell, "account_status")).toBe(2);
  });

  it("goes live as it is while the account still loads, then shows Home", async () => {
    let answer: (account: unknown) => void = () => {};
    const { shell } = await boot({ run: () => new Promise((resolve) => (answer = resolve)) });
    // Live: the outline's window controls answer before the account has come.
    await waitFor(() => expect(performance.getEntriesByName("ardel-takes-over")).toHaveLength(1));
    expect(document.querySelector(".opening")).not.toBeNull();
    await waitFor(() => {
      screen.getByRole("button", { name: "Minimize" }).click();
      expect(asked(shell, "shell.window.minimize")).toBeGreaterThan(0);
    });
    answer({ email: "sam@uni.edu" });
    expect(await screen.findByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
    expect(asked(shell, "account_status")).toBe(1);
  });
});

describe("a signed-in start that kept the last course list", () => {
  const chem = { ...bio, id: 2, name: "CHEM 120", code: "CHEM 120", folder: "/c/chem" };
  // Answers the test gives by hand, in the order it chooses.
  function held() {
    let give: (value: unknown) => void = () => {};
    let fail: (failure: unknown) => void = () => {};
    const reply: Reply = {
      run: () =>
        new Promise((resolve, reject) => {
          give = resolve;
          fail = reject;
        }),
    };
    return { reply, give: (value: unknown) => give(value), fail: (failure: unknown) => fail(failure) };
  }
  async function boot(kept: unknown) {
    localStorage.setItem(START_HINT_KEY, SIGNED_IN_START);
    localStorage.setItem(KEPT_COURSES_KEY, JSON.stringify(kept));
    const account = held();
    const courses = held();
    const { run, shell } = await bootApp(
      true,
      {
        account_status: account.reply,
        list_courses: courses.reply,
        list_assignments: { result: [] },
        course_model: { error: "not yet" },
        due_count: { result: 0 },
        course_doodles: { result: [] },
      },
      true,
    );
    await run();
    return { account, courses, shell };
  }
  const railCourses = () =>
    [...document.querySelectorAll<HTMLElement>("[data-rail]")].map((item) => item.title).filter((t) => /\d/.test(t));

  it.each([
    ["a list of courses", [bio], "Your assignments"],
    ["an empty list", [], ""],
    ["a list of other things", [{ id: "1" }], ""],
    ["no list", "not a list", ""],
  ])("with %s kept, the outline shows Home's heading before the app runs: %j", (_, kept, heading) => {
    localStorage.setItem(START_HINT_KEY, SIGNED_IN_START);
    localStorage.setItem(KEPT_COURSES_KEY, JSON.stringify(kept));
    prerenderedPage(true);
    if (keptCourses()) writeKeptHome(document);
    takeStartScreen(document);
    expect(document.querySelector(".opening")?.textContent).toBe(heading);
  });

  it("draws Home from the kept list before either answer, and a signed-out answer replaces it", async () => {
    const { account } = await boot([bio]);
    expect(await screen.findByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
    expect(railCourses()).toEqual(["BIO 110 · no syllabus yet"]);
    account.give(null);
    expect(await screen.findByRole("heading", { name: "Welcome to Ardel" })).toBeInTheDocument();
    expect(localStorage.getItem(START_HINT_KEY)).toBeNull();
    expect(localStorage.getItem(KEPT_COURSES_KEY)).toBeNull();
  });

  it("takes a changed course list in place of the kept one, and keeps it for the next start", async () => {
    const { account, courses } = await boot([bio]);
    await screen.findByRole("heading", { name: "Your assignments" });
    courses.give([bio, chem]);
    await waitFor(() => expect(railCourses()).toEqual(["BIO 110 · no syllabus yet", "CHEM 120 · no syllabus yet"]));
    account.give({ email: "sam@uni.edu" });
    await waitFor(() => expect(JSON.parse(localStorage.getItem(KEPT_COURSES_KEY) ?? "[]")).toEqual([bio, chem]));
    expect(screen.getByRole("heading", { name: "Your assignments" })).toBeInTheDocument();
  });

  const damage =
    "Your Ardel data is damaged, so Ardel has stopped saving changes to keep what is there from getting worse. A copy of it as it was is kept at /d/ardel.sqlite3.damaged-1.bak.";
  it.each([
    ["signed in", { email: "sam@uni.edu" }],
    ["signed out", null],
  ])("a first course list that fails takes the kept Home away and shows the fault, %s", async (_, answer) => {
    const { account, courses, shell } = await boot([bio]);
    await screen.findByRole("heading", { name: "Your assignments" });
    account.give(answer);
    courses.fail(damage);
    const fault = await screen.findByRole("alert");
    expect(fault).toHaveTextContent(damage);
    expect(screen.queryByRole("heading", { name: "Your assignments" })).toBeNull();
    expect(screen.queryByRole("heading", { name: "Welcome to Ardel" })).toBeNull();
    expect(railCourses()).toEqual([]);
    const retry = screen.getByRole("button", { name: "Try again" });
    expect(retry).toHaveFocus();
    shell.script("list_courses", { result: [bio, chem] });
    retry.click();
    const next = answer ? { name: "Your assignments" } : { name: "Welcome to Ardel" };
    expect(await screen.findByRole("heading", next)).toBeInTheDocument();
    if (answer) expect(railCourses()).toEqual(["BIO 110 · no syllabus yet", "CHEM 120 · no syllabus yet"]);
  });
});
