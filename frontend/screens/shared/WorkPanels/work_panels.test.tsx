import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WorkNote } from "../../../api";
import type { Reply } from "../../../api/fake_shell";
import { setPrefs, type WorkKind } from "../../../state";
import { renderWithApp, type RenderedApp } from "../../../test/render_app";
import { LEAVE_SAVE_MS } from "./PersonalNotes";
import { PersonalNotes, WorkFolderPanel, WorkNotesPanel } from ".";

let app: RenderedApp | undefined;
const mount = (...args: Parameters<typeof renderWithApp>) => (app = renderWithApp(...args));
beforeEach(() => setPrefs({ work: [] }));
afterEach(() => {
  app?.restore();
  app = undefined;
});

const note = (id: number, relPath = "src/main.py", line = 4, kind: WorkNote["kind"] = "fix"): WorkNote => ({
  id,
  relPath,
  line,
  lineText: "x = 1",
  text: `Look at line ${line} again.`,
  kind,
  status: "open",
  createdAt: 0,
});
const button = (name: string | RegExp) => screen.getByRole("button", { name });
const noButton = (name: string | RegExp) => expect(screen.queryByRole("button", { name })).toBeNull();
const toastText = () => app!.store.getSnapshot().toastText;
const modelVersion = () => app!.store.getSnapshot().modelVersion;

describe("WorkFolderPanel", () => {
  const linked = (extra: Record<string, Reply> = {}) => ({ code_folder: { result: "/home/sam/cs/lab1" }, ...extra });

  it.each<[string, WorkKind[], string, boolean, boolean]>([
    ["no kinds of work", [], "Your code", true, false],
    ["writing and problems", ["writing", "problems"], "Your work", false, true],
    ["coding and writing", ["coding", "writing"], "Your code", true, true],
  ])("with %s it reads %s and offers its open buttons", async (_, work, kicker, editor, draft) => {
    setPrefs({ work });
    mount(<WorkFolderPanel assignmentId={7} />, linked());
    expect(await screen.findByText(kicker)).toBeInTheDocument();
    expect(screen.getByTitle("/home/sam/cs/lab1")).toHaveTextContent("/home/sam/cs/lab1");
    expect(screen.queryByRole("button", { name: "Open in VS Code" }) !== null).toBe(editor);
    expect(screen.queryByRole("button", { name: "Open my draft" }) !== null).toBe(draft);
    noButton(/check files/);
  });

  it.each<[WorkKind[], string, string | null]>([
    [[], "Make a code folder", null],
    [["writing"], "Make a work folder", "My work"],
  ])("with %j, %s sends name %j and links the new folder", async (work, label, name) => {
    setPrefs({ work });
    let stored: string | null = null;
    mount(<WorkFolderPanel assignmentId={7} />, {
      code_folder: { run: () => stored },
      make_code_folder: { run: () => (stored = "/home/sam/cs/lab1/My work") },
    });
    await userEvent.click(await screen.findByRole("button", { name: label }));
    expect(app!.shell.argsOf("make_code_folder")).toEqual([{ assignmentId: 7, name }]);
    expect(await screen.findByTitle("/home/sam/cs/lab1/My work")).toBeInTheDocument();
    expect(modelVersion()).toBe(1);
    // The pressed button is gone: the focus is on the first button of the linked folder.
    await waitFor(() => expect(document.activeElement).toBe(screen.getAllByRole("button")[0]));
  });

  it("Change links the chosen folder; a cancelled dialog changes nothing and bumps nothing", async () => {
    mount(<WorkFolderPanel assignmentId={7} />, linked({ "shell.dialog.open": { result: null } }));
    await userEvent.click(await screen.findByRole("button", { name: "Change" }));
    await waitFor(() => expect(button("Change")).toBeEnabled());
    expect(app!.shell.argsOf("shell.dialog.open")).toEqual([
      { title: "Where do you do the work for this?", directory: true, multiple: false },
    ]);
    expect(app!.shell.argsOf("link_code_folder")).toEqual([]);
    expect(modelVersion()).toBe(0);

    app!.shell.script("shell.dialog.open", { result: "/home/sam/elsewhere" });
    app!.shell.script("link_code_folder", { result: "/home/sam/elsewhere" });
    app!.shell.script("code_folder", { result: "/home/sam/elsewhere" });
    await userEvent.click(button("Change"));
    expect(await screen.findByTitle("/home/sam/elsewhere")).toBeInTheDocument();
    expect(app!.shell.argsOf("link_code_folder")).toEqual([{ assignmentId: 7, path: "/home/sam/elsewhere" }]);
    expect(modelVersion()).toBe(1);
  });

  it.each<[string, Record<string, Reply>, string]>([
    [
      "Pick a folder",
      {
        code_folder: { result: null },
        "shell.dialog.open": { result: "/" },
        link_code_folder: { error: { kind: "bad_request", message: "Pick a folder (not a whole drive)." } },
      },
      "Pick a folder (not a whole drive).",
    ],
    [
      "Unlink",
      linked({ unlink_code_folder: { error: { kind: "server", message: "database is locked" } } }),
      "database is locked",
    ],
    [
      "Open in VS Code",
      linked({
        open_code_editor: {
          error: {
            kind: "bad_request",
            message:
              "Couldn't open VS Code. Install it, or open the displayed code folder in your editor and return here after saving.",
          },
        },
      }),
      "Couldn't open VS Code. Install it, or open the displayed code folder in your editor and return here after saving.",
    ],
  ])("a failing %s shows its error in a toast and keeps the folder as it was", async (label, script, message) => {
    mount(<WorkFolderPanel assignmentId={7} />, script);
    await userEvent.click(await screen.findByRole("button", { name: label }));
    await waitFor(() => expect(toastText()).toBe(message));
    expect(button(label)).toBeEnabled();
    expect(modelVersion()).toBe(0);
  });

  it("Unlink leaves no folder and offers to make or pick one; the editor and draft go through their commands", async () => {
    setPrefs({ work: ["coding", "writing"] });
    mount(
      <WorkFolderPanel assignmentId={7} />,
      linked({
        open_code_editor: { result: null },
        open_draft: { result: "draft.docx" },
        unlink_code_folder: { result: null },
      }),
    );
    await userEvent.click(await screen.findByRole("button", { name: "Open in VS Code" }));
    await userEvent.click(button("Open my draft"));
    expect(app!.shell.argsOf("open_code_editor")).toEqual([{ assignmentId: 7 }]);
    expect(app!.shell.argsOf("open_draft")).toEqual([{ assignmentId: 7 }]);
    expect(modelVersion()).toBe(0);
    app!.shell.script("code_folder", { result: null });
    await userEvent.click(button("Unlink"));
    expect(
      await screen.findByText(
        "Tell me where you write the code and I’ll read it as you go — read-only, never changed.",
      ),
    ).toBeInTheDocument();
    expect(button("Pick a folder")).toBeEnabled();
    expect(app!.shell.argsOf("unlink_code_folder")).toEqual([{ assignmentId: 7 }]);
  });

  it("while checking, the open and check buttons wait but Change and Unlink do not", async () => {
    setPrefs({ work: ["coding", "writing"] });
    let checks = 0;
    mount(<WorkFolderPanel assignmentId={7} onCheck={() => checks++} checking />, linked());
    await screen.findByText("Your code");
    for (const name of ["Open in VS Code", "Open my draft", "I’ve saved my work — check files"])
      expect(button(name)).toBeDisabled();
    for (const name of ["Change", "Unlink"]) expect(button(name)).toBeEnabled();
    app!.rerender(<WorkFolderPanel assignmentId={7} onCheck={() => checks++} />);
    await userEvent.click(button("I’ve saved my work — check files"));
    expect(checks).toBe(1);
  });

  it("another assignment shows nothing of the last one's folder until its own is known", async () => {
    mount(<WorkFolderPanel assignmentId={7} />, {
      code_folder: {
        run: (args) => ((args as { assignmentId: number }).assignmentId === 7 ? "/w/seven" : new Promise(() => {})),
      },
    });
    expect(await screen.findByTitle("/w/seven")).toBeInTheDocument();
    app!.rerender(<WorkFolderPanel assignmentId={8} />);
    expect(screen.queryByTitle("/w/seven")).toBeNull();
    expect(screen.queryByText("Your code")).toBeNull();
  });

  it("a failing load shows nothing; a new model version loads again", async () => {
    mount(<WorkFolderPanel assignmentId={7} />, { code_folder: { error: "database is locked" } });
    await waitFor(() => expect(app!.shell.argsOf("code_folder")).toHaveLength(1));
    expect(screen.queryByText("Your code")).toBeNull();
    app!.shell.script("code_folder", { result: "/w" });
    act(() => app!.store.bumpModel());
    expect(await screen.findByText("Your code")).toBeInTheDocument();
  });
});

describe("WorkNotesPanel", () => {
  const base = (notes: WorkNote[], extra: Record<string, Reply> = {}) => ({
    work_notes: { result: notes },
    personal_notes: { result: "" },
    ...extra,
  });

  it.each<[number, string]>([
    [0, "Nothing to flag right now"],
    [1, "1 note on your work"],
    [3, "3 notes on your work"],
  ])("a review that leaves %i open notes lists them and toasts %s", async (count, message) => {
    const after = Array.from({ length: count }, (_, i) => note(i + 1, `lab/part${i}.py`, i + 2));
    let open = [note(9)];
    mount(
      <WorkNotesPanel assignmentId={7} onOpen={() => {}} />,
      base([], { work_notes: { run: () => open }, review_work: { run: () => (open = after) } }),
    );
    await screen.findByText("main.py:4");
    await userEvent.click(button("Check my work"));
    await waitFor(() => expect(toastText()).toBe(message));
    expect(app!.shell.argsOf("review_work")).toEqual([{ assignmentId: 7 }]);
    expect(screen.queryByText("main.py:4")).toBeNull();
    expect(screen.queryAllByRole("button", { name: "Mark as dealt with" })).toHaveLength(count);
    expect(screen.queryByText("No notes yet") !== null).toBe(count === 0);
    expect(modelVersion()).toBe(1);
  });

  it("a failing review toasts its error and keeps the list", async () => {
    mount(
      <WorkNotesPanel assignmentId={7} onOpen={() => {}} />,
      base([note(1)], { review_work: { error: { kind: "network", message: "The model took too long to answer." } } }),
    );
    await screen.findByText("main.py:4");
    await userEvent.click(button("Check my work"));
    await waitFor(() => expect(toastText()).toBe("The model took too long to answer."));
    expect(screen.getByText("main.py:4")).toBeInTheDocument();
  });

  it("opens a note at its place, marks the selected one, and resolves notes without a reload", async () => {
    const opened: WorkNote[] = [];
    const notes = [note(1, "src/main.py", 4), note(2, "src/util.py", 12, "good")];
    mount(
      <WorkNotesPanel assignmentId={7} onOpen={(n) => opened.push(n)} selected={2} />,
      base(notes, { resolve_note: { result: null } }),
    );
    const place = await screen.findByRole("button", { name: "util.py:12" });
    expect(place).toHaveAttribute("title", "src/util.py");
    expect(place.closest(".work-note")).toHaveClass("work-note", "good", "is-selected");
    expect(screen.getByRole("button", { name: "main.py:4" }).closest(".work-note")).not.toHaveClass("is-selected");
    await userEvent.click(place);
    expect(opened).toEqual([notes[1]]);
    const first = screen.getByRole("button", { name: "main.py:4" }).closest("article")!;
    await userEvent.click(within(first).getByRole("button", { name: "Mark as dealt with" }));
    await waitFor(() => expect(screen.queryByText("main.py:4")).toBeNull());
    expect(app!.shell.argsOf("resolve_note")).toEqual([{ id: 1 }]);
    expect(app!.shell.argsOf("work_notes")).toHaveLength(1);
  });

  it("a failing Mark as dealt with shows its error in a toast and keeps the note", async () => {
    mount(
      <WorkNotesPanel assignmentId={7} onOpen={() => {}} />,
      base([note(1)], { resolve_note: { error: { kind: "server", message: "database is locked" } } }),
    );
    await userEvent.click(await screen.findByRole("button", { name: "Mark as dealt with" }));
    await waitFor(() => expect(toastText()).toBe("database is locked"));
    expect(screen.getByText("main.py:4")).toBeInTheDocument();
  });

  it("a failing load leaves the list empty without the empty note", async () => {
    mount(<WorkNotesPanel assignmentId={7} onOpen={() => {}} />, base([], { work_notes: { error: "no" } }));
    await waitFor(() => expect(app!.shell.argsOf("work_notes")).toHaveLength(1));
    expect(screen.queryByText("No notes yet")).toBeNull();
    expect(screen.getByText("Notes live in the app, not your files.")).toBeInTheDocument();
  });
});

describe("PersonalNotes", () => {
  const area = () => screen.getByRole("textbox", { name: "Your notes" });
  const stored = (text = "Ask about part 2", extra: Record<string, Reply> = {}) => ({
    personal_notes: { result: text },
    save_personal_notes: { result: null },
    ...extra,
  });

  it("shows its status as the text moves away from what is saved and back, and saves what was sent", async () => {
    mount(<PersonalNotes assignmentId={7} />, stored());
    expect(screen.getByText("Loading…")).toBeInTheDocument();
    expect(area()).toBeDisabled();
    await waitFor(() => expect(area()).toHaveValue("Ask about part 2"));
    expect(area()).toHaveAttribute("id", "personal-notes-7");
    expect(screen.getByText("Saved")).toBeInTheDocument();
    expect(button("Save notes")).toBeDisabled();
    await userEvent.type(area(), "!");
    expect(screen.getByText("Unsaved changes")).toBeInTheDocument();
    await userEvent.type(area(), "{Backspace}");
    expect(screen.getByText("Saved")).toBeInTheDocument();
    expect(button("Save notes")).toBeDisabled();
    await userEvent.type(area(), " and 3");
    await userEvent.click(button("Save notes"));
    await waitFor(() => expect(screen.getByText("Saved")).toBeInTheDocument());
    expect(app!.shell.argsOf("save_personal_notes")).toEqual([{ assignmentId: 7, text: "Ask about part 2 and 3" }]);
    // The button is disabled with nothing new to save: the focus is back in the notes.
    await waitFor(() => expect(area()).toHaveFocus());
  });

  it("a failing load shows the error with Retry and keeps the area disabled until a retry loads", async () => {
    mount(<PersonalNotes assignmentId={7} />, stored("", { personal_notes: { error: "database is locked" } }));
    expect(await screen.findByRole("alert")).toHaveTextContent("database is locked");
    expect(area()).toBeDisabled();
    app!.shell.script("personal_notes", { result: "back again" });
    await userEvent.click(button("Retry"));
    await waitFor(() => expect(area()).toHaveValue("back again"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(area()).toBeEnabled();
  });

  it("a failing save shows the error without Retry and keeps the typed text and the button", async () => {
    mount(<PersonalNotes assignmentId={7} />, stored("a", { save_personal_notes: { error: "disk full" } }));
    await waitFor(() => expect(area()).toBeEnabled());
    await userEvent.type(area(), "bc");
    await userEvent.click(button("Save notes"));
    expect(await screen.findByRole("alert")).toHaveTextContent("disk full");
    noButton("Retry");
    expect(area()).toHaveValue("abc");
    expect(button("Save notes")).toBeEnabled();
    expect(screen.getByText("Unsaved changes")).toBeInTheDocument();
  });

  it("saves unsaved changes once focus has left the notes for a moment, not while it comes straight back", async () => {
    mount(
      <>
        <PersonalNotes assignmentId={7} />
        <button type="button">elsewhere</button>
      </>,
      stored("a"),
    );
    await waitFor(() => expect(area()).toBeEnabled());
    await userEvent.type(area(), "b");
    // The leave timer runs on a clock of the test's own, so a slow machine cannot fire it early.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const elsewhere = button("elsewhere");
      fireEvent.focusOut(area(), { relatedTarget: elsewhere });
      act(() => {
        vi.advanceTimersByTime(LEAVE_SAVE_MS - 100);
      });
      fireEvent.focusIn(area(), { relatedTarget: elsewhere });
      act(() => {
        vi.advanceTimersByTime(LEAVE_SAVE_MS * 2);
      });
      expect(app!.shell.argsOf("save_personal_notes")).toEqual([]);
      fireEvent.focusOut(area(), { relatedTarget: elsewhere });
      act(() => {
        vi.advanceTimersByTime(LEAVE_SAVE_MS);
      });
      expect(app!.shell.argsOf("save_personal_notes")).toEqual([{ assignmentId: 7, text: "ab" }]);
    } finally {
      vi.useRealTimers();
    }
    expect(await screen.findByText("Saved")).toBeInTheDocument();
  });

  it("leaving the screen saves unsaved changes, and a failure then is a toast", async () => {
    mount(<PersonalNotes assignmentId={7} />, stored("a", { save_personal_notes: { error: "disk full" } }));
    await waitFor(() => expect(area()).toBeEnabled());
    await userEvent.type(area(), "b");
    app!.unmount();
    expect(app!.shell.argsOf("save_personal_notes")).toEqual([{ assignmentId: 7, text: "ab" }]);
    await waitFor(() => expect(toastText()).toBe("I couldn't save your notes. disk full"));
  });

  it("leaving with everything saved sends nothing", async () => {
    mount(<PersonalNotes assignmentId={7} />, stored("a"));
    await waitFor(() => expect(area()).toBeEnabled());
    app!.unmount();
    expect(app!.shell.argsOf("save_personal_notes")).toEqual([]);
  });
});
