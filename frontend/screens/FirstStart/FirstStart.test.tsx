import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeShell, Reply } from "../../api/fake_shell";
import { AppRoot } from "../../app";
import { defaultPrefs, getPrefs, setPrefs, type AppStore, type Prefs } from "../../state";
import { classBaseReply } from "../../test/class_base";
import { course } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";
import { exampleFolders } from ".";

let shell: FakeShell;
let restore: () => void;
beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs });
});
afterEach(() => restore?.());

function firstStart(prefs: Partial<Prefs> = {}, script: Record<string, Reply> = {}) {
  setPrefs(prefs);
  let store: AppStore;
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    ...signedIn([], "sam@uni.edu"),
    class_base: classBaseReply("/home/sam/Documents/Ardel"),
    ...script,
  }));
  return store;
}
const button = (name: string) => screen.getByRole("button", { name });
const card = (name: RegExp) => screen.getByRole("button", { name });
const heading = (name: string) => screen.findByRole("heading", { level: 1, name });

describe("the first start", () => {
  it("goes through its five steps, storing each step and choice as it is made", async () => {
    firstStart();
    expect(await heading("Hi, I’m your ardel.")).toBeInTheDocument();
    expect(screen.getByRole("list", { name: "Step 1 of 5" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Decide later" })).toBeNull();
    for (const story of ["You bring the course", "I map out the steps", "We work through it together"])
      expect(screen.getByRole("heading", { name: story })).toBeInTheDocument();

    await userEvent.click(button("Set up my desk"));
    expect(await heading("What do your classes ask you to do?")).toBeInTheDocument();
    expect(getPrefs().setupStep).toBe(1);
    await userEvent.click(card(/^Writing/));
    expect(getPrefs().work).toEqual(["writing"]);
    expect(card(/^Writing/)).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(button("Continue"));

    expect(await heading("Where should your course files live?")).toBeInTheDocument();
    expect(screen.getByRole("list", { name: "Step 3 of 5" })).toBeInTheDocument();
    await userEvent.click(card(/^I keep my own folders/));
    expect(getPrefs().folders).toBe("own");
    await userEvent.click(button("Decide later"));

    expect(await heading("How should your board look?")).toBeInTheDocument();
    await userEvent.click(button("Back"));
    expect(await heading("Where should your course files live?")).toBeInTheDocument();
    await userEvent.click(button("Continue"));
    await userEvent.click(await screen.findByRole("button", { name: "Continue" }));

    expect(await heading("Now, your first course")).toBeInTheDocument();
    expect(getPrefs().setupStep).toBe(4);
    expect(screen.queryByRole("button", { name: "Continue" })).toBeNull();
    expect(screen.getByText("Drop your course folder here")).toBeInTheDocument();
    expect(screen.getByText("PDF, Word, slides, rubrics: anything your course gives you")).toBeInTheDocument();
    expect(button("Choose a folder")).toBeInTheDocument();
  });

  it("each step arrives with the focus on its title, so Tab goes into the step and never to the window's controls", async () => {
    firstStart();
    const welcome = await heading("Hi, I’m your ardel.");
    await waitFor(() => expect(welcome).toHaveFocus());
    await userEvent.tab();
    expect(document.activeElement?.closest(".titlebar")).toBeNull();
    await userEvent.click(button("Set up my desk"));
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 1, name: "What do your classes ask you to do?" })).toHaveFocus(),
    );
    await userEvent.keyboard("{Tab}{Enter}");
    expect(getPrefs().work).toEqual(["writing"]);
  });

  it("resumes at the stored step, and opens on the last step once first start was done", async () => {
    firstStart({ setupStep: 2 });
    expect(await heading("Where should your course files live?")).toBeInTheDocument();
    act(() => setPrefs({ setupDone: true, setupStep: 1 }));
    expect(await heading("Now, your first course")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
  });

  it("marks a chosen card with its own tick and pressed state, and a focused one with neither", async () => {
    firstStart({ setupStep: 1 });
    await heading("What do your classes ask you to do?");
    const coding = card(/^Coding/);
    coding.focus();
    expect(coding).toHaveAttribute("aria-pressed", "false");
    expect(coding.querySelector(".choice-mark")).toBeNull();
    await userEvent.keyboard("{Enter}");
    expect(coding).toHaveAttribute("aria-pressed", "true");
    expect(coding.querySelector(".choice-mark")).not.toBeNull();
  });

  it("shows the code-place cards while Coding is chosen, and keeps the stored place when it is not", async () => {
    firstStart({ setupStep: 1 });
    await heading("What do your classes ask you to do?");
    expect(screen.queryByText("Where will you write code?")).toBeNull();
    await userEvent.click(card(/^Coding/));
    expect(screen.getByText("Where will you write code?")).toBeInTheDocument();
    await userEvent.click(card(/^In VS Code/));
    expect(getPrefs().code).toBe("vscode");
    await userEvent.click(card(/^Coding/));
    expect(screen.queryByText("Where will you write code?")).toBeNull();
    expect(getPrefs()).toMatchObject({ work: [], code: "vscode" });
  });

  it("previews the folders it would make under the base class_base names, asking again when the base changes", async () => {
    firstStart({ setupStep: 2 });
    const tree = () => document.querySelector(".folder-tree")!.textContent;
    await waitFor(() =>
      expect(tree()).toContain("/home/sam/Documents/Ardel\n└ Distributed Systems\n  └ Group Project"),
    );
    expect(tree()).toContain("├ Brief · copies of what you dropped");
    expect(card(/^I keep my own folders/)).toHaveTextContent("Code can live anywhere, even a git repo.");
    act(() => setPrefs({ folderBase: "/home/sam/School", work: ["writing"] }));
    await waitFor(() => expect(tree()).toContain("/home/sam/School\n└ English 102\n  └ Book Report"));
    expect(shell.argsOf("class_base")).toContainEqual({ base: "/home/sam/School" });
    expect(card(/^I keep my own folders/)).not.toHaveTextContent("git repo");
  });

  it("keeps a neutral base in the preview when class_base fails", async () => {
    firstStart({ setupStep: 2 }, { class_base: { error: "No Documents folder" } });
    await heading("Where should your course files live?");
    await waitFor(() => expect(shell.argsOf("class_base")).toHaveLength(1));
    expect(document.querySelector(".folder-tree")!.textContent).toMatch(/^Documents\/Ardel\n/);
  });

  it("changes the board behind it as soon as a look is picked", async () => {
    firstStart({ setupStep: 3 });
    await heading("How should your board look?");
    const doodles = () => document.querySelectorAll(".board-bg .doodle").length;
    expect(doodles()).toBe(6);
    await userEvent.click(card(/^Plain board/));
    expect(getPrefs().doodles).toBe("off");
    expect(doodles()).toBe(0);
    expect(card(/^Plain board/)).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(card(/^Simple/));
    expect(doodles()).toBe(6);
  });

  it("imports the picked course folder and leaves for the main screens", async () => {
    const added = course(4, "CS 161");
    let courses: unknown[] = [];
    firstStart(
      { setupStep: 4, folders: "own" },
      {
        list_courses: { run: () => courses },
        "shell.dialog.open": { result: "/home/sam/CS 161" },
        import_course: {
          run: () => {
            courses = [added];
            return { course: added, truncated: false };
          },
        },
      },
    );
    await userEvent.click(await screen.findByRole("button", { name: "Choose a folder" }));
    expect(shell.argsOf("import_course")).toEqual([{ folder: "/home/sam/CS 161" }]);
    expect(await screen.findByRole("navigation", { name: "Courses and tools" })).toBeInTheDocument();
    expect(getPrefs().setupDone).toBe(true);
  });

  it("shows why an import failed and stays on the last step", async () => {
    firstStart(
      { setupStep: 4, folders: "ardel", work: ["problems"] },
      {
        "shell.dialog.open": { result: "/home/sam/Empty" },
        import_course: { error: "That folder holds no course files." },
      },
    );
    expect(await screen.findByText("Drop an assignment’s files, or a whole course folder")).toBeInTheDocument();
    expect(screen.getByText("PDF, Word, slides, rubrics: anything your course gives you")).toBeInTheDocument();
    await userEvent.click(button("Use a course folder I have"));
    expect(await screen.findByRole("alert")).toHaveTextContent("That folder holds no course files.");
    expect(screen.getByRole("heading", { level: 1, name: "Now, your first course" })).toBeInTheDocument();
  });

  it("marks the window while something is dragged over it", async () => {
    firstStart({ setupStep: 4 });
    await heading("Now, your first course");
    await waitFor(() => expect(shell.listeners("shell:drag-enter")).toBe(1));
    act(() => shell.emit("shell:drag-enter", { paths: ["/h/x"], position: { x: 0, y: 0 } }));
    expect(document.querySelector("main.first-start")).toHaveClass("is-over");
  });
});

describe("exampleFolders", () => {
  it.each<[Prefs["work"], [string, string]]>([
    [[], ["Distributed Systems", "Group Project"]],
    [
      ["writing", "coding"],
      ["Distributed Systems", "Group Project"],
    ],
    [
      ["problems", "writing"],
      ["English 102", "Book Report"],
    ],
    [["problems"], ["Calculus I", "Problem Set 3"]],
  ])("%j → %j", (work, folders) => expect(exampleFolders(work)).toEqual(folders));
});
