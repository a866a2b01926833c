import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeShell, Reply } from "../../api/fake_shell";
import type { Course, PathInfo } from "../../api";
import { AppRoot } from "../../app/AppRoot";
import { defaultPrefs, setPrefs, type AppStore, type Prefs } from "../../state";
import { milestone, planned } from "../../test/assignments";
import { course } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";

const os: Course = { ...course(1, "Operating Systems"), code: "COMP3301" };
const bio = course(2, "Biology 101", null);
const made: Course = {
  ...course(9, "COMP3301 · Operating Systems", null),
  folder: "/home/s/Documents/Ardel/COMP3301 · Operating Systems",
};
const spec = "/home/s/Downloads/A1_spec.pdf";
const data = "/home/s/Downloads/data.csv";
const info = (path: string, size = 2048): PathInfo => ({ path, name: path.split("/").pop()!, isDir: false, size });
const shellLab = { id: 7, courseId: 1, name: "Shell lab", folder: "Lab 1", dueAt: null, fileCount: 2, modified: 0 };

let shell: FakeShell;
let restore: () => void;
beforeEach(() => localStorage.clear());
afterEach(() => restore?.());

async function open(
  {
    courses = [os, bio],
    peek = "COMP3301 Operating Systems\nAssignment 1",
    prefs = {},
    courseId = null,
    preselect = null,
  }: {
    courses?: Course[];
    peek?: string;
    prefs?: Partial<Prefs>;
    courseId?: number | null;
    preselect?: number | null;
  } = {},
  script: Record<string, Reply> = {},
) {
  setPrefs({ ...defaultPrefs, setupDone: true, ...prefs });
  let store: AppStore;
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    ...signedIn(courses),
    inspect_paths: { run: (args) => (args as { paths: string[] }).paths.map((path) => info(path)) },
    peek_files: { result: [{ name: "A1_spec.pdf", text: peek }] },
    class_base: { result: "/home/s/Documents/Ardel" },
    list_assignments: { run: (args) => ((args as { courseId: number }).courseId === 1 ? [shellLab] : []) },
    new_class: { result: made },
    add_course_files: { result: { ...made, syllabusFileId: 40 } },
    add_assignment_files: { result: { assignmentId: 8, folder: "A1 spec", files: ["A1_spec.pdf"], course: null } },
    make_code_folder: { result: "/x/My work" },
    assignment_setup: { result: null },
    course_model: { error: "not now" },
    ...script,
  }));
  await waitFor(() => expect(store.getSnapshot().loaded).toBe(true));
  await act(() => store.startIntake([spec, data], courseId, preselect));
  await screen.findByRole("dialog", { name: "Add an assignment" });
  return store;
}

const primary = () => document.querySelector<HTMLButtonElement>(".takeover .btn.primary")!;
const dialog = () => screen.getByRole("dialog", { name: "Add an assignment" });
const card = (name: RegExp) => within(dialog()).getByRole("button", { name });

describe("the add-an-assignment dialog", () => {
  it("guesses the class from the first page, and copies the files into a new assignment of it", async () => {
    const store = await open();
    expect(await screen.findByText("These look like Operating Systems files.")).toBeInTheDocument();
    expect(screen.getByRole("list", { name: "Files" })).toHaveTextContent("A1_spec.pdf2 KB");
    expect(card(/Operating Systems/)).toHaveAttribute("aria-pressed", "true");
    expect(card(/Operating Systems/)).toHaveTextContent("Best matchCOMP3301Operating Systems1 assignment");
    expect(card(/Biology/)).toHaveTextContent("1 assignment · no syllabus");
    expect(screen.getByRole("img", { name: "Step 1 of 3" })).toBeInTheDocument();
    await userEvent.click(primary());
    expect(
      await screen.findByRole("heading", { name: "New assignment, or more files for one you have?" }),
    ).toBeInTheDocument();
    const name = screen.getByRole("textbox", { name: "Assignment name" });
    expect(name).toHaveValue("A1 spec");
    expect(name).toHaveFocus();
    expect(screen.getByText(/^Copies into/)).toHaveTextContent(
      "Copies into /h/Operating Systems/A1 spec/Brief. Your originals stay where they are",
    );
    expect(primary()).toHaveTextContent("Create folder · copy 2 files");
    await userEvent.type(name, "{Enter}");
    expect(await screen.findByRole("heading", { name: "All set. Now let’s plan it." })).toBeInTheDocument();
    expect(shell.argsOf("add_assignment_files")).toEqual([
      { courseId: 1, paths: [spec, data], newFolder: "A1 spec", assignmentId: null, brief: true },
    ]);
    expect(shell.argsOf("make_code_folder")).toEqual([{ assignmentId: 8, name: "My work" }]);
    expect(screen.getByText("Operating Systems")).toBeInTheDocument();
    expect(screen.getByText("2 files copied in")).toBeInTheDocument();
    expect(within(dialog()).queryByRole("button", { name: "Close" })).toBeNull();
    await userEvent.keyboard("{Escape}");
    expect(store.getSnapshot().intake).not.toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Start the questions" }));
    expect(store.getSnapshot().intake).toBeNull();
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 1, assignmentId: 8 });
    expect(store.getSnapshot().toastText).toBe("Added 2 files to A1 spec");
    await waitFor(() => expect(store.getSnapshot().setupFor).toEqual({ courseId: 1, assignmentId: 8, change: false }));
  });

  it("a match that is not the open class says so", async () => {
    await open({ courseId: 2 });
    expect(
      await screen.findByText("These look like Operating Systems files, not Biology 101 (the class you have open)."),
    ).toBeInTheDocument();
    expect(card(/Biology/)).toHaveTextContent("Open now");
  });

  it("two classes that score the same: no best match, the open class picked and tagged", async () => {
    await open({ courses: [os, { ...course(3, "Operating Systems II"), code: "COMP3301" }, bio], courseId: 2 });
    await waitFor(() => expect(card(/Biology/)).toHaveAttribute("aria-pressed", "true"));
    expect(screen.queryByText("Best match")).toBeNull();
    expect(card(/Biology/)).toHaveTextContent("Open now");
  });

  it("files of no class of theirs: a new class named from the first page, its syllabus, then the assignment", async () => {
    const store = await open({ courses: [bio] }, { "shell.dialog.open": { result: "/home/s/syllabus.pdf" } });
    expect(
      await screen.findByText(
        "These don’t match a class you’ve added. Found “COMP3301 · Operating Systems” on the first page.",
      ),
    ).toBeInTheDocument();
    expect(card(/A new class/)).toHaveTextContent("Best match");
    expect(primary()).toHaveTextContent("Set up a new class");
    await userEvent.click(primary());
    const name = screen.getByRole("textbox", { name: "Class name" });
    expect(name).toHaveValue("COMP3301 · Operating Systems");
    expect(screen.getByRole("img", { name: "Step 2 of 5" })).toBeInTheDocument();
    await userEvent.clear(name);
    await userEvent.type(name, "COMP3301: OS/Systems?");
    expect(screen.getByText(/^I’ll make/)).toHaveTextContent(
      "I’ll make /home/s/Documents/Ardel/COMP3301 OS Systems for it.",
    );
    await userEvent.clear(name);
    await userEvent.type(name, "COMP3301 · Operating Systems{Enter}");
    expect(await screen.findByRole("heading", { name: "Got the syllabus for it?" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Add it later" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Choose the syllabus" }));
    expect(await screen.findByText("syllabus.pdf")).toBeInTheDocument();
    expect(shell.argsOf("shell.dialog.open")[0]).toEqual({
      title: "Choose the syllabus",
      multiple: false,
      filters: [{ name: "Syllabus", extensions: ["pdf", "docx", "doc", "txt", "md", "html", "rtf"] }],
    });
    expect(screen.queryByRole("button", { name: "Add it later" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Continue with syllabus" }));
    expect(await screen.findByRole("heading", { name: "What’s the assignment called?" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Add to an existing one" })).toBeNull();
    await userEvent.click(primary());
    expect(await screen.findByRole("heading", { name: "All set. Now let’s plan it." })).toBeInTheDocument();
    expect(shell.argsOf("new_class")).toEqual([{ name: "COMP3301 · Operating Systems", folder: null, base: null }]);
    expect(shell.argsOf("add_course_files")).toEqual([{ courseId: 9, paths: ["/home/s/syllabus.pdf"] }]);
    expect(shell.argsOf("add_assignment_files")[0]).toMatchObject({ courseId: 9, newFolder: "A1 spec", brief: true });
    const summary = screen.getByText("Class").closest("dl")!;
    expect(summary).toHaveTextContent(
      "ClassCOMP3301 · Operating Systems · newAssignmentA1 specFiles2 files copied inSyllabusAdded",
    );
    await userEvent.click(screen.getByRole("button", { name: "Start the questions" }));
    expect(store.getSnapshot().route).toMatchObject({ courseId: 9, assignmentId: 8 });
  });

  it("a class made before a later step failed is kept: the rail shows it and a retry only copies the files", async () => {
    let lists = 0;
    const store = await open(
      { courses: [bio], peek: "" },
      {
        list_courses: { run: () => (lists++ === 0 ? [bio] : [bio, made]) },
        add_assignment_files: { error: "A1_spec.pdf is over 200 MB." },
      },
    );
    await userEvent.click(card(/A new class/));
    await userEvent.click(primary());
    await userEvent.type(screen.getByRole("textbox", { name: "Class name" }), "Operating Systems{Enter}");
    await userEvent.click(screen.getByRole("button", { name: "Add it later" }));
    await userEvent.click(primary());
    expect(await screen.findByRole("alert")).toHaveTextContent("A1_spec.pdf is over 200 MB.");
    await waitFor(() => expect(store.getSnapshot().courses).toEqual([bio, made]));
    shell.script("add_assignment_files", { result: { assignmentId: 8, folder: "A1 spec", files: [], course: made } });
    await userEvent.click(primary());
    expect(await screen.findByRole("heading", { name: "All set. Now let’s plan it." })).toBeInTheDocument();
    expect(shell.argsOf("new_class")).toHaveLength(1);
    expect(shell.argsOf("add_assignment_files").map((args) => (args as { courseId: number }).courseId)).toEqual([9, 9]);
    expect(screen.getByText("Class").closest("dl")).toHaveTextContent(
      "SyllabusLater · you’ll see a reminder on the class",
    );
  });

  it("files copied in stay copied when the course list cannot be read just then", async () => {
    let lists = 0;
    await open({}, { list_courses: { run: () => (lists++ === 0 ? [os, bio] : Promise.reject("database is locked")) } });
    await screen.findByText("These look like Operating Systems files.");
    await userEvent.click(primary());
    await userEvent.click(primary());
    expect(await screen.findByRole("heading", { name: "All set. Now let’s plan it." })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(shell.argsOf("add_assignment_files")).toHaveLength(1);
  });

  it("with the assignment preselected: straight to copying more files into it", async () => {
    const store = await open({ courseId: 1, preselect: 7 }, { assignment_setup: { result: planned([milestone(1)]) } });
    expect(
      await screen.findByRole("heading", { name: "New assignment, or more files for one you have?" }),
    ).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Add to an existing one" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("combobox", { name: "Assignment" })).toHaveValue("7");
    expect(primary()).toHaveTextContent("Copy 2 files to Shell lab");
    expect(screen.getByText(/^Copies into/)).toHaveTextContent("Copies into /h/Operating Systems/Lab 1.");
    expect(shell.argsOf("peek_files")).toEqual([]);
    await userEvent.click(primary());
    await screen.findByRole("heading", { name: "All set. Now let’s plan it." });
    expect(shell.argsOf("add_assignment_files")).toEqual([
      { courseId: 1, paths: [spec, data], newFolder: null, assignmentId: 7, brief: null },
    ]);
    expect(shell.argsOf("make_code_folder")).toEqual([]);
    await userEvent.click(screen.getByRole("button", { name: "Start the questions" }));
    await waitFor(() => expect(shell.argsOf("assignment_setup").length).toBeGreaterThan(0));
    expect(await screen.findByRole("list", { name: "Milestone order" })).toBeInTheDocument();
    expect(store.getSnapshot().setupFor).toBeNull();
    expect(store.getSnapshot().route).toMatchObject({ name: "assignment", assignmentId: 8 });
  });

  it("an existing class with a new, empty name keeps the button disabled", async () => {
    await open();
    await screen.findByText("These look like Operating Systems files.");
    await userEvent.click(card(/Operating Systems/));
    await userEvent.click(primary());
    await userEvent.clear(await screen.findByRole("textbox", { name: "Assignment name" }));
    expect(primary()).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Add to an existing one" }));
    expect(primary()).toHaveTextContent("Copy 2 files to Shell lab");
    expect(primary()).toBeEnabled();
  });

  it("with their own folders, a new class needs its folder chosen, and the files go into no Brief folder", async () => {
    await open(
      { courses: [bio], peek: "", prefs: { folders: "own" } },
      {
        "shell.dialog.open": { result: "/home/s/Uni/OS" },
        new_class: { result: { ...made, folder: "/home/s/Uni/OS" } },
      },
    );
    await userEvent.click(card(/A new class/));
    await userEvent.click(primary());
    await userEvent.type(screen.getByRole("textbox", { name: "Class name" }), "OS");
    expect(primary()).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Choose its folder" }));
    expect(await screen.findByText("/home/s/Uni/OS")).toBeInTheDocument();
    expect(shell.argsOf("shell.dialog.open")[0]).toEqual({
      title: "Choose the folder for this class",
      directory: true,
    });
    expect(screen.getByRole("button", { name: "Change folder" })).toBeInTheDocument();
    await userEvent.click(primary());
    await userEvent.click(screen.getByRole("button", { name: "Add it later" }));
    expect(screen.getByText(/^Copies into/)).toHaveTextContent("Copies into /home/s/Uni/OS/A1 spec.");
    await userEvent.click(primary());
    await screen.findByRole("heading", { name: "All set. Now let’s plan it." });
    expect(shell.argsOf("new_class")).toEqual([{ name: "OS", folder: "/home/s/Uni/OS", base: null }]);
    expect(shell.argsOf("add_assignment_files")[0]).toMatchObject({ brief: false });
    expect(shell.argsOf("make_code_folder")).toEqual([]);
  });

  it("a step's buttons sit under its scrolling column, on the dialog itself", async () => {
    await open({ courses: [bio] });
    await userEvent.click(primary());
    expect(screen.getByRole("textbox", { name: "Class name" })).toBeInTheDocument();
    for (const name of ["Back", "Continue"]) {
      const button = within(dialog()).getByRole("button", { name });
      expect(button.closest(".takeover-scroll")).toBeNull();
      expect(button.closest(".takeover-foot")?.parentElement).toBe(dialog());
    }
  });

  it("Back keeps what was typed; switching to an existing class drops the new class's steps", async () => {
    await open({ peek: "" });
    await userEvent.click(card(/A new class/));
    await userEvent.click(primary());
    await userEvent.type(screen.getByRole("textbox", { name: "Class name" }), "Networks");
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    await userEvent.click(card(/A new class/));
    await userEvent.click(primary());
    expect(screen.getByRole("textbox", { name: "Class name" })).toHaveValue("Networks");
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    await userEvent.click(card(/Biology/));
    await userEvent.click(primary());
    expect(screen.getByRole("img", { name: "Step 2 of 3" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "What’s the assignment called?" })).toBeInTheDocument();
  });

  it("Escape and the close button close the dialog before anything is made", async () => {
    const store = await open();
    await screen.findByText("These look like Operating Systems files.");
    // While it is open, the screens under it are out of reach, and the focus is in the dialog.
    expect(document.querySelector(".app")).toHaveAttribute("inert");
    expect(dialog()).toContainElement(document.activeElement as HTMLElement);
    await userEvent.keyboard("{Escape}");
    expect(store.getSnapshot().intake).toBeNull();
    expect(document.querySelector(".app")).not.toHaveAttribute("inert");
    await act(() => store.startIntake([spec], null));
    const again = await screen.findByRole("dialog", { name: "Add an assignment" });
    await userEvent.click(within(again).getByRole("button", { name: "Close" }));
    expect(store.getSnapshot().intake).toBeNull();
    expect(shell.argsOf("new_class")).toEqual([]);
    expect(shell.argsOf("add_assignment_files")).toEqual([]);
  });

  it("Escape in a field with text leaves it; closing with the student's choices asks first, and Keep going keeps them", async () => {
    const store = await open({ courses: [bio] });
    await screen.findByText(/These don’t match a class you’ve added/);
    await userEvent.click(primary());
    const name = screen.getByRole("textbox", { name: "Class name" });
    await userEvent.clear(name);
    await userEvent.type(name, "Operating Systems");
    await userEvent.keyboard("{Escape}");
    expect(name).not.toHaveFocus();
    expect(dialog()).toContainElement(document.activeElement as HTMLElement);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await userEvent.keyboard("{Escape}");
    const box = screen.getByRole("alertdialog", { name: "Leave without adding these files?" });
    expect(within(box).getByRole("button", { name: "Keep going" })).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Class name" })).toHaveValue("Operating Systems");
    await userEvent.click(within(dialog()).getByRole("button", { name: "Back" }));
    expect(screen.getByRole("list", { name: "Files" })).toHaveTextContent("A1_spec.pdf");
    await userEvent.click(within(dialog()).getByRole("button", { name: "Close" }));
    await userEvent.click(
      within(screen.getByRole("alertdialog", { name: "Leave without adding these files?" })).getByRole("button", {
        name: "Leave",
      }),
    );
    expect(store.getSnapshot().intake).toBeNull();
    expect(shell.argsOf("new_class")).toEqual([]);
  });

  it("Keep going in the leave box gives the focus back to the control that had it", async () => {
    await open();
    await screen.findByText("These look like Operating Systems files.");
    await userEvent.click(card(/Biology/));
    expect(card(/Biology/)).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    const box = screen.getByRole("alertdialog", { name: "Leave without adding these files?" });
    expect(within(box).getByRole("button", { name: "Keep going" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await waitFor(() => expect(card(/Biology/)).toHaveFocus());
  });

  it("a failing peek means no guess: the open class is picked", async () => {
    await open({ courseId: 2 }, { peek_files: { error: "boom" } });
    await waitFor(() => expect(card(/Biology/)).toHaveAttribute("aria-pressed", "true"));
    expect(screen.queryByText("Best match")).toBeNull();
  });

  const late = (text: string): { reply: Reply; answer: () => void } => {
    const held = { answer: () => {} } as { reply: Reply; answer: () => void };
    held.reply = { run: () => new Promise((done) => (held.answer = () => done([{ name: "A1_spec.pdf", text }]))) };
    return held;
  };

  it("a guess answering late leaves the class the student picked, even a step later", async () => {
    const guess = late("COMP3301 Operating Systems");
    await open({}, { peek_files: guess.reply });
    await userEvent.click(card(/Biology/));
    await userEvent.click(primary());
    await screen.findByRole("heading", { name: "What’s the assignment called?" });
    await act(async () => guess.answer());
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(card(/Biology/)).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(primary());
    await userEvent.click(primary());
    await screen.findByRole("heading", { name: "All set. Now let’s plan it." });
    expect(shell.argsOf("add_assignment_files")[0]).toMatchObject({ courseId: 2 });
  });

  it("a guess answering late leaves the class name the student typed", async () => {
    const guess = late("COMP3301 Operating Systems");
    await open({ courses: [bio] }, { peek_files: guess.reply });
    await userEvent.click(card(/A new class/));
    await userEvent.click(primary());
    await userEvent.type(screen.getByRole("textbox", { name: "Class name" }), "Networks");
    await act(async () => guess.answer());
    expect(screen.getByRole("textbox", { name: "Class name" })).toHaveValue("Networks");
  });

  it.each([
    ["no assignments", [], "Create folder · copy 2 files", { newFolder: "A1 spec", brief: true }],
    [
      "its own",
      [{ ...shellLab, id: 12, courseId: 2, name: "Lab report" }],
      "Copy 2 files to Lab report",
      { assignmentId: 12 },
    ],
  ])("after Back, another class with %s starts its own assignment choice", async (_, theirs, label, sent) => {
    await open(
      {},
      { list_assignments: { run: (args) => ((args as { courseId: number }).courseId === 1 ? [shellLab] : theirs) } },
    );
    await screen.findByText("These look like Operating Systems files.");
    await userEvent.click(primary());
    await userEvent.click(await screen.findByRole("button", { name: "Add to an existing one" }));
    expect(primary()).toHaveTextContent("Copy 2 files to Shell lab");
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    await userEvent.click(card(/Biology/));
    await userEvent.click(primary());
    if (theirs.length > 0) await userEvent.click(await screen.findByRole("button", { name: "Add to an existing one" }));
    await waitFor(() => expect(primary()).toHaveTextContent(label));
    expect(primary()).toBeEnabled();
    await userEvent.click(primary());
    await screen.findByRole("heading", { name: "All set. Now let’s plan it." });
    expect(shell.argsOf("add_assignment_files")).toEqual([
      { courseId: 2, paths: [spec, data], newFolder: null, assignmentId: null, brief: null, ...sent },
    ]);
  });

  it("a new drop while it is open starts it over with the new files", async () => {
    const store = await open();
    await screen.findByText("These look like Operating Systems files.");
    await userEvent.click(primary());
    await screen.findByRole("heading", { name: "New assignment, or more files for one you have?" });
    const other = "/home/s/Downloads/essay.docx";
    await act(() => store.drop([other]));
    expect(await screen.findByRole("heading", { name: "Which class is this for?" })).toBeInTheDocument();
    expect(screen.getByRole("list", { name: "Files" })).toHaveTextContent(/^essay\.docx2 KB$/);
    expect(shell.argsOf("peek_files").slice(-1)[0]).toEqual({ paths: [other] });
  });

  describe("with many classes", () => {
    const many = Array.from({ length: 61 }, (_, i) => ({ ...course(i + 1, `Class ${i + 1}`), code: `UNI${1000 + i}` }));
    const cards = () => [...dialog().querySelectorAll(".class-card")].map((entry) => entry.textContent);

    it("shows the best match first, a few more as cards, and the rest in a list that can be searched", async () => {
      await open({ courses: many, peek: "UNI1040 Essay" });
      await screen.findByText("These look like Class 41 files.");
      expect(cards()[0]).toMatch(/^Best matchUNI1040Class 41/);
      expect(cards().slice(-1)[0]).toMatch(/A new class/);
      expect(cards().length).toBeLessThanOrEqual(8);
      const rest = screen.getByRole("list", { name: "Other classes" });
      const shown = cards().length - 1 + within(rest).getAllByRole("button").length;
      expect(shown).toBe(61);
      await userEvent.type(screen.getByRole("searchbox", { name: "Find a class" }), "uni1057");
      expect(
        within(rest)
          .getAllByRole("button")
          .map((row) => row.textContent),
      ).toEqual([expect.stringMatching(/^Class 58/)]);
      await userEvent.click(within(rest).getByRole("button", { name: /Class 58/ }));
      expect(within(rest).getByRole("button", { name: /Class 58/ })).toHaveAttribute("aria-pressed", "true");
      expect(card(/Class 41/)).toHaveAttribute("aria-pressed", "false");
      await userEvent.click(primary());
      await waitFor(() => expect(shell.argsOf("list_assignments").slice(-1)[0]).toEqual({ courseId: 58 }));
    });

    it("Escape in Find a class empties the search first, then asks before leaving a picked class", async () => {
      const store = await open({ courses: many, peek: "" });
      const rest = await screen.findByRole("list", { name: "Other classes" });
      await userEvent.click(within(rest).getByRole("button", { name: /Class 58/ }));
      const search = screen.getByRole("searchbox", { name: "Find a class" });
      await userEvent.type(search, "uni1057");
      await userEvent.keyboard("{Escape}");
      expect(search).toHaveValue("");
      expect(screen.queryByRole("alertdialog")).toBeNull();
      await userEvent.keyboard("{Escape}");
      expect(screen.getByRole("alertdialog", { name: "Leave without adding these files?" })).toBeInTheDocument();
      expect(store.getSnapshot().intake).not.toBeNull();
      await userEvent.click(screen.getByRole("button", { name: "Keep going" }));
      expect(within(rest).getByRole("button", { name: /Class 58/ })).toHaveAttribute("aria-pressed", "true");
    });

    it("a search that finds nothing says so", async () => {
      await open({ courses: many, peek: "" });
      await userEvent.type(await screen.findByRole("searchbox", { name: "Find a class" }), "zzz");
      expect(screen.getByText("No class called “zzz”.")).toBeInTheDocument();
    });
  });

  it.each([
    ["dropped on the window", (store: AppStore) => store.drop([spec, "/home/s/Downloads"])],
    ["picked in the native dialog", (store: AppStore) => store.openIntake(null)],
  ])("files %s open it, folders left out", async (_, bring) => {
    setPrefs({ ...defaultPrefs, setupDone: true });
    let store: AppStore;
    ({ shell, restore, store } = renderWithApp(<AppRoot />, {
      ...signedIn([os, bio]),
      "shell.dialog.open": { result: [spec, "/home/s/Downloads"] },
      inspect_paths: {
        run: (args) =>
          (args as { paths: string[] }).paths.map((path) => ({ ...info(path), isDir: !path.includes(".") })),
      },
      peek_files: { result: [{ name: "A1_spec.pdf", text: "COMP3301" }] },
      class_base: { result: "/home/s/Documents/Ardel" },
      list_assignments: { result: [shellLab] },
    }));
    await waitFor(() => expect(store.getSnapshot().loaded).toBe(true));
    await act(() => bring(store));
    const opened = await screen.findByRole("dialog", { name: "Add an assignment" });
    expect(within(opened).getByRole("list", { name: "Files" })).toHaveTextContent(/^A1_spec\.pdf2 KB$/);
    expect(await within(opened).findByText("These look like Operating Systems files.")).toBeInTheDocument();
    expect(shell.argsOf("peek_files")).toEqual([{ paths: [spec] }]);
  });
});
