import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeShell, Reply } from "../../api/fake_shell";
import type { Milestone, SetupState } from "../../api";
import { AppRoot } from "../../app/AppRoot";
import { defaultPrefs, setPrefs, type AppStore, type Route } from "../../state";
import { milestone, planned, workNote } from "../../test/assignments";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course, courseFile } from "../../test/courses";
import { renderWithApp, signedIn } from "../../test/render_app";
import { UNDO_MS } from "./use_undo_offer";

const os = course(3, "Operating Systems");
const here: Route = { name: "assignment", courseId: 3, assignmentId: 7 };

const file = courseFile;
const note = workNote;

// Drags need pointer events, pointer capture and hit testing, which jsdom lacks.
beforeAll(() => {
  class PointerEventShim extends MouseEvent {
    pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
    }
  }
  vi.stubGlobal("PointerEvent", PointerEventShim);
  HTMLElement.prototype.setPointerCapture = vi.fn();
  HTMLElement.prototype.releasePointerCapture = vi.fn();
  HTMLElement.prototype.hasPointerCapture = vi.fn(() => true);
});

let shell: FakeShell;
let restore: () => void;
let setup: SetupState | null;
beforeEach(() => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs, tipsSeen: ["assignment.files"] });
});
afterEach(() => {
  restore?.();
  vi.useRealTimers();
});

/** The fake program keeps one setup that the milestone commands change. */
async function show(milestones: Milestone[] | null, script: Record<string, Reply> = {}, route: Route = here) {
  setup =
    milestones === null
      ? null
      : planned(structuredClone(milestones), {
          summary: "The shell",
          part: "The parser and the pipes",
          stack: "C",
          outOfScope: ["GUI"],
        });
  const byId = (id: unknown) => setup!.milestones.find((entry) => entry.id === id)!;
  let store: AppStore;
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    ...signedIn([os]),
    list_assignments: {
      result: [{ id: 7, courseId: 3, name: "Shell lab", folder: "Lab 1", dueAt: null, fileCount: 2, modified: 0 }],
    },
    course_model: {
      result: courseModel({
        readAt: 1,
        assignments: [
          modelAssignment(7, "Shell lab", {
            folder: "Lab 1",
            summary: "Write a shell.",
            questions: [
              { label: "Q1", text: "Parse commands", concepts: [] },
              { label: "Q2", text: "Pipes", concepts: [] },
            ],
            read: true,
          }),
        ],
      }),
    },
    assignment_setup: { run: () => (setup ? structuredClone(setup) : null) },
    reorder_milestones: {
      run: (args) => {
        setup!.milestones = (args as { ids: number[] }).ids.map(byId);
        return null;
      },
    },
    add_milestone: {
      run: (args) => {
        const { title } = (args as { milestone: { title: string } }).milestone;
        setup!.milestones.push(milestone(50, "todo", { title }));
        return 50;
      },
    },
    edit_milestone: {
      run: (args) => {
        const { edit } = args as { edit: { id: number } };
        Object.assign(byId(edit.id), edit);
        return null;
      },
    },
    delete_milestone: {
      run: (args) => {
        const { id } = args as { id: number };
        setup!.milestones = setup!.milestones.filter((entry) => entry.id !== id);
        return null;
      },
    },
    restore_milestone: {
      run: (args) => {
        const { milestone: back } = args as { milestone: Milestone };
        setup!.milestones.push(structuredClone(back));
        setup!.milestones.sort((a, b) => a.position - b.position || a.id - b.id);
        return null;
      },
    },
    restart_assignment: { result: null },
    start_session: { result: { id: 41 } },
    list_files: {
      result: [
        file(11, "Lab 1/brief.txt"),
        file(12, "Lab 1/spec.pdf", { kind: "pdf" }),
        file(13, "notes.txt", { assignmentId: null }),
      ],
    },
    work_notes: { result: [] },
    work_files: { result: [] },
    read_text_file: { result: { lines: ["Write a shell."], truncated: false } },
    file_path: { result: "/h/spec.pdf" },
    pdf_path: { result: "/h/spec.pdf" },
    ...script,
  }));
  // The first course list sends the window Home; the test goes on from there.
  await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "home" }));
  act(() => store.go(route));
  return store;
}

const list = () => screen.findByRole("list", { name: "Milestone order" });
const titles = async () =>
  within(await list())
    .getAllByRole("listitem")
    .map((item) => item.textContent);
const card = () => document.querySelector<HTMLElement>(".ms-card")!;
const plan = [milestone(1, "done"), milestone(2, "skipped"), milestone(3), milestone(4)];

describe("the Plan tab", () => {
  it("shows the milestones in order, the current one on the card, and totals without skipped ones", async () => {
    await show(plan);
    expect(await screen.findByRole("heading", { name: "Shell lab" })).toBeInTheDocument();
    expect(await titles()).toEqual(["⠿Step 1 (done)", "⠿–Step 2 (skipped)", "⠿3Step 3", "⠿4Step 4"]);
    expect(screen.getByText("1 of 3")).toBeInTheDocument();
    expect(card()).toHaveTextContent("Now · 3 of 4");
    expect(within(card()).getByRole("button", { name: "Work on this" })).toBeInTheDocument();
    const part = screen.getByRole("heading", { name: "Your part" }).closest("section")!;
    expect(part).toHaveTextContent("The shell");
    expect(within(part).getAllByText("Your part")).toHaveLength(1);
    expect(part).toHaveTextContent("The parser and the pipes");
    expect(part).toHaveTextContent("Built withC");
    expect(part).toHaveTextContent("Not yours: GUI");
    expect(screen.getByRole("heading", { name: "What this asks" }).closest("section")).toHaveTextContent(
      "Q1 Parse commands",
    );
  });

  it("selecting a row shows its milestone; a done one offers Not done yet, a skipped one Bring it back", async () => {
    await show(plan);
    await userEvent.click(await screen.findByRole("button", { name: "Step 1 (done)" }));
    expect(card()).toHaveTextContent("Done · 1 of 4");
    await userEvent.click(within(card()).getByRole("button", { name: "Not done yet" }));
    expect(shell.argsOf("edit_milestone")).toEqual([{ edit: { id: 1, status: "todo" } }]);
    await userEvent.click(screen.getByRole("button", { name: "Step 2 (skipped)" }));
    await userEvent.click(within(card()).getByRole("button", { name: "Bring it back" }));
    expect(shell.argsOf("edit_milestone")[1]).toEqual({ edit: { id: 2, status: "todo" } });
  });

  it("adds a milestone with Enter; one of spaces sends nothing and keeps the field", async () => {
    await show(plan);
    const field = await screen.findByRole("textbox", { name: "Add a milestone" });
    await userEvent.type(field, "   {Enter}");
    expect(shell.argsOf("add_milestone")).toEqual([]);
    expect(field).toHaveValue("   ");
    await userEvent.clear(field);
    await userEvent.type(field, "  Write tests {Enter}");
    await waitFor(() => expect(field).toHaveValue(""));
    expect(shell.argsOf("add_milestone")).toEqual([
      { assignmentId: 7, milestone: { title: "Write tests", doneWhen: "" } },
    ]);
    expect(await titles()).toContain("⠿5Write tests");
  });

  it("a failing change is a toast, and the typed milestone stays", async () => {
    await show(plan, { add_milestone: { error: { kind: "bad_request", message: "Give the milestone a name." } } });
    const field = await screen.findByRole("textbox", { name: "Add a milestone" });
    await userEvent.type(field, "x{Enter}");
    expect((await screen.findByText("Give the milestone a name.")).closest(".toast")).toHaveAttribute("role", "alert");
    expect(field).toHaveValue("x");
  });

  it("edits the title and done-when from the card; skip and mark done send their status", async () => {
    await show(plan);
    await list();
    await userEvent.click(within(card()).getByRole("button", { name: "Edit" }));
    const title = screen.getByRole("textbox", { name: "Milestone" });
    expect(title).toHaveFocus();
    await userEvent.clear(title);
    await userEvent.type(title, "Parse input");
    await userEvent.type(screen.getByRole("textbox", { name: "Done when" }), "It parses{Enter}");
    expect(shell.argsOf("edit_milestone")).toEqual([{ edit: { id: 3, title: "Parse input", doneWhen: "It parses" } }]);
    expect(await within(card()).findByText("It parses")).toBeInTheDocument();
    await userEvent.click(within(card()).getByRole("button", { name: "Skip" }));
    await waitFor(() => expect(card()).toHaveTextContent("Now · 4 of 4"));
    await userEvent.click(within(card()).getByRole("button", { name: "Mark done" }));
    expect(shell.argsOf("edit_milestone").slice(1)).toEqual([
      { edit: { id: 3, status: "skipped" } },
      { edit: { id: 4, status: "done" } },
    ]);
  });

  it("Mark done on a milestone that is not the current one is a secondary button, and only the current one offers Work on this", async () => {
    await show(plan);
    await userEvent.click(await screen.findByRole("button", { name: "Step 4" }));
    expect(within(card()).getByRole("button", { name: "Mark done" })).toHaveClass("secondary");
    expect(within(card()).queryByRole("button", { name: "Work on this" })).toBeNull();
  });

  it("the card's actions come in two groups that wrap whole: the milestone's own, then the way on", async () => {
    await show(plan);
    await list();
    const groups = [...card().querySelectorAll(".ms-actions > .ms-actions-group")].map((group) =>
      within(group as HTMLElement)
        .getAllByRole("button")
        .map((button) => button.textContent),
    );
    expect(groups).toEqual([
      ["Restart milestone", "Skip"],
      ["Mark done", "Work on this"],
    ]);
  });

  it("reorders with the arrow keys on a handle and keeps the focus there; ArrowUp on the first does nothing", async () => {
    await show([milestone(1), milestone(2), milestone(3)]);
    const handle = await screen.findByRole("button", { name: "Reorder Step 1" });
    handle.focus();
    await userEvent.keyboard("{ArrowUp}");
    expect(shell.argsOf("reorder_milestones")).toEqual([]);
    await userEvent.keyboard("{ArrowDown}");
    await waitFor(() => expect(screen.getByRole("button", { name: "Reorder Step 1" })).toHaveFocus());
    await userEvent.keyboard("{ArrowDown}");
    await waitFor(() => expect(shell.argsOf("reorder_milestones")).toHaveLength(2));
    expect(shell.argsOf("reorder_milestones")).toEqual([
      { assignmentId: 7, ids: [2, 1, 3] },
      { assignmentId: 7, ids: [2, 3, 1] },
    ]);
    await waitFor(() => expect(screen.getByRole("button", { name: "Reorder Step 1" })).toHaveFocus());
    await userEvent.keyboard("{ArrowDown}");
    expect(shell.argsOf("reorder_milestones")).toHaveLength(2);
  });

  it("the card's Move up and Move down reorder too", async () => {
    await show([milestone(1), milestone(2), milestone(3)]);
    await list();
    expect(within(card()).getByRole("button", { name: "Move up" })).toBeDisabled();
    await userEvent.click(within(card()).getByRole("button", { name: "Move down" }));
    expect(shell.argsOf("reorder_milestones")).toEqual([{ assignmentId: 7, ids: [2, 1, 3] }]);
  });

  describe("dragging a handle", () => {
    /** Drags the handle of milestone `from` over `over` and releases it at `release` (null: outside the list). */
    async function drag(from: number, over: number[], release: number | null) {
      const items = () => [...document.querySelectorAll<HTMLElement>("[data-milestone]")];
      let at: HTMLElement | null = null;
      document.elementFromPoint = vi.fn(() => at);
      const handle = items()
        .find((item) => item.dataset.milestone === String(from))!
        .querySelector("button")!;
      fireEvent.pointerDown(handle, { button: 0, pointerId: 5 });
      for (const id of over) {
        at = items().find((item) => item.dataset.milestone === String(id))!;
        fireEvent.pointerMove(handle, { pointerId: 5 });
        expect(at).toHaveClass("drop-target");
      }
      at = release === null ? document.body : items().find((item) => item.dataset.milestone === String(release))!;
      fireEvent.pointerUp(handle, { pointerId: 5 });
      expect(document.querySelector(".drop-target")).toBeNull();
    }

    it.each([
      [1, [2, 3], 3, [2, 3, 1, 4]],
      [4, [3, 2], 2, [1, 4, 2, 3]],
    ])("milestone %i dragged onto the others and released on %i", async (from, over, release, order) => {
      await show([milestone(1), milestone(2), milestone(3), milestone(4)]);
      await list();
      await drag(from, over, release);
      await waitFor(() => expect(shell.argsOf("reorder_milestones")).toEqual([{ assignmentId: 7, ids: order }]));
    });

    it("released over the milestone it started on, or outside the list, changes nothing", async () => {
      await show([milestone(1), milestone(2), milestone(3), milestone(4)]);
      await list();
      await drag(1, [], 1);
      await drag(1, [3], null);
      expect(shell.argsOf("reorder_milestones")).toEqual([]);
    });

    it("Escape ends the drag without a change", async () => {
      await show([milestone(1), milestone(2)]);
      await list();
      const handle = screen.getByRole("button", { name: "Reorder Step 1" });
      const second = document.querySelector('[data-milestone="2"]');
      document.elementFromPoint = vi.fn(() => second);
      fireEvent.pointerDown(handle, { button: 0, pointerId: 2 });
      fireEvent.pointerMove(handle, { pointerId: 2 });
      fireEvent.keyDown(handle, { key: "Escape" });
      fireEvent.pointerUp(handle, { pointerId: 2 });
      expect(shell.argsOf("reorder_milestones")).toEqual([]);
    });
  });

  it("Delete deletes at once; Undo puts the milestone back with its id, place, texts and state", async () => {
    const skipped = milestone(2, "skipped", { doneWhen: "It reads well" });
    await show([milestone(1), skipped, milestone(3)]);
    await userEvent.click(await screen.findByRole("button", { name: "Step 2 (skipped)" }));
    await userEvent.click(within(card()).getByRole("button", { name: "Delete" }));
    expect(await titles()).toEqual(["⠿1Step 1", "⠿2Step 3"]);
    await waitFor(() => expect(shell.argsOf("delete_milestone")).toEqual([{ id: 2 }]));
    expect(setup!.milestones.map((entry) => entry.id)).toEqual([1, 3]);
    const undo = screen.getByRole("status");
    expect(undo).toHaveTextContent("Deleted “Step 2”");
    await userEvent.click(within(undo).getByRole("button", { name: "Undo" }));
    await waitFor(() => expect(shell.argsOf("restore_milestone")).toEqual([{ assignmentId: 7, milestone: skipped }]));
    await waitFor(async () => expect(await titles()).toEqual(["⠿1Step 1", "⠿–Step 2 (skipped)", "⠿3Step 3"]));
    expect(screen.queryByText("Deleted “Step 2”")).toBeNull();
  });

  it("the undo of a deletion stays while the plan or its toast holds the focus or the pointer, then goes", async () => {
    await show(plan);
    await list();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(within(card()).getByRole("button", { name: "Delete" }));
    const offer = () => screen.queryByText("Deleted “Step 3”");
    expect(screen.getByRole("button", { name: "Undo" })).toHaveFocus();
    act(() => void vi.advanceTimersByTime(3 * UNDO_MS));
    expect(offer()).toBeInTheDocument();
    // In the plan still: on a row of the list.
    act(() => screen.getByRole("button", { name: "Step 1 (done)" }).focus());
    act(() => void vi.advanceTimersByTime(3 * UNDO_MS));
    expect(offer()).toBeInTheDocument();
    // Elsewhere by keyboard, but the pointer rests on the plan.
    const columns = document.querySelector<HTMLElement>(".assignment-cols")!;
    fireEvent.pointerEnter(columns);
    act(() => document.querySelector<HTMLElement>("button.back")!.focus());
    act(() => void vi.advanceTimersByTime(3 * UNDO_MS));
    expect(offer()).toBeInTheDocument();
    fireEvent.pointerLeave(columns);
    act(() => void vi.advanceTimersByTime(UNDO_MS - 1));
    expect(offer()).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(1));
    expect(offer()).toBeNull();
  });

  it("by keyboard: Delete takes the focus to Undo, whose Enter brings the milestone back to its row", async () => {
    await show(plan);
    await list();
    act(() => within(card()).getByRole("button", { name: "Delete" }).focus());
    await userEvent.keyboard("{Enter}");
    expect(await titles()).toEqual(["⠿Step 1 (done)", "⠿–Step 2 (skipped)", "⠿3Step 4"]);
    expect(screen.getByRole("button", { name: "Undo" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(shell.argsOf("restore_milestone")).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole("button", { name: "Step 3" })).toHaveFocus());
    expect(screen.queryByText("Deleted “Step 3”")).toBeNull();
  });

  it.each([
    ["in the middle", 3, "Reorder Step 4", "Step 2 (skipped)"],
    ["last", 4, "Add a milestone", "Step 3"],
  ])("the Undo of a milestone deleted %s sits in the Tab order where it was", async (_, id, next, before) => {
    await show(plan);
    await list();
    await userEvent.click(screen.getByRole("button", { name: new RegExp(`^Step ${id}`) }));
    act(() => within(card()).getByRole("button", { name: "Delete" }).focus());
    await userEvent.keyboard("{Enter}");
    const undo = screen.getByRole("button", { name: "Undo" });
    expect(undo).toHaveFocus();
    const named = (name: string) => screen.getByRole(name.startsWith("Add") ? "textbox" : "button", { name });
    await userEvent.tab();
    expect(named(next)).toHaveFocus();
    await userEvent.tab({ shift: true });
    expect(undo).toHaveFocus();
    await userEvent.tab({ shift: true });
    expect(named(before)).toHaveFocus();
    await userEvent.tab();
    expect(undo).toHaveFocus();
  });

  it("Ctrl+Z in the plan brings the deletion back; in a field it is the field's own", async () => {
    await show(plan);
    await list();
    await userEvent.click(within(card()).getByRole("button", { name: "Delete" }));
    await userEvent.click(screen.getByRole("textbox", { name: "Add a milestone" }));
    await userEvent.keyboard("{Control>}z{/Control}");
    expect(screen.getByText("Deleted “Step 3”")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Step 1 (done)" }));
    await userEvent.keyboard("{Control>}z{/Control}");
    await waitFor(() => expect(shell.argsOf("restore_milestone")).toEqual([{ assignmentId: 7, milestone: plan[2] }]));
    expect(screen.queryByText("Deleted “Step 3”")).toBeNull();
    expect(await titles()).toEqual(["⠿Step 1 (done)", "⠿–Step 2 (skipped)", "⠿3Step 3", "⠿4Step 4"]);
  });

  it("a Files and back switch keeps the changes waiting on Mark done, the hidden deletion and its Undo", async () => {
    let tidied!: () => void;
    // Whether the tidy-up had ended when each later command was asked.
    let tidyEnded = false;
    const askedAfterTidy: Record<string, boolean[]> = { delete_milestone: [], start_session: [] };
    await show(plan, {
      edit_milestone: {
        run: (args) => {
          const { edit } = args as { edit: { id: number; status?: string } };
          // Stored once the tidy-up ends, as the program does.
          const store = () => void Object.assign(setup!.milestones.find((entry) => entry.id === edit.id)!, edit);
          if (edit.status !== "done") return store(), null;
          return new Promise((done) => {
            tidied = () => {
              tidyEnded = true;
              store();
              done(null);
            };
          });
        },
      },
      delete_milestone: {
        run: (args) => {
          askedAfterTidy.delete_milestone.push(tidyEnded);
          const { id } = args as { id: number };
          setup!.milestones = setup!.milestones.filter((entry) => entry.id !== id);
          return null;
        },
      },
      start_session: { run: () => (askedAfterTidy.start_session.push(tidyEnded), { id: 41 }) },
    });
    await list();
    await userEvent.click(within(card()).getByRole("button", { name: "Mark done" }));
    await userEvent.click(screen.getByRole("button", { name: "Step 4" }));
    await userEvent.click(within(card()).getByRole("button", { name: "Delete" }));

    await userEvent.click(screen.getByRole("button", { name: "Files" }));
    await screen.findByRole("list", { name: "Files" });
    await userEvent.click(screen.getByRole("button", { name: "Plan" }));
    await list();
    expect(await titles()).toEqual(["⠿Step 1 (done)", "⠿–Step 2 (skipped)", "⠿3Step 3"]);
    expect(screen.getByText("Deleted “Step 4”")).toBeInTheDocument();
    const block = screen.getByRole("heading", { name: "Milestones" }).closest("section")!;
    expect(block).toHaveTextContent("Tidying your course notes after “Step 3”. 1 change waiting.");

    await userEvent.click(within(card()).getByRole("button", { name: "Work on this" }));
    await userEvent.click(screen.getByRole("button", { name: "Step 1 (done)" }));
    await userEvent.click(within(card()).getByRole("button", { name: "Delete" }));

    act(() => tidied());
    await waitFor(() => expect(shell.argsOf("start_session")).toHaveLength(1));
    expect(askedAfterTidy).toEqual({ delete_milestone: [true, true], start_session: [true] });
    const order = shell.calls
      .filter((call) => ["edit_milestone", "delete_milestone", "start_session"].includes(call.command))
      .map((call) => [call.command, call.args]);
    expect(order).toEqual([
      ["edit_milestone", { edit: { id: 3, status: "done" } }],
      ["delete_milestone", { id: 4 }],
      ["delete_milestone", { id: 1 }],
      ["start_session", { courseId: 3, assignmentId: 7, track: "assignment" }],
    ]);
  });

  it("Work on this right after a deletion waits for the deletion, so the session opens on the plan as shown", async () => {
    let deleted!: () => void;
    // Whether the deletion had been answered when the session was asked for.
    let answered = false;
    let askedAfterDeletion: boolean | null = null;
    await show(plan, {
      delete_milestone: {
        run: (args) => {
          const { id } = args as { id: number };
          setup!.milestones = setup!.milestones.filter((entry) => entry.id !== id);
          return new Promise((done) => {
            deleted = () => {
              answered = true;
              done(null);
            };
          });
        },
      },
      start_session: { run: () => ((askedAfterDeletion = answered), { id: 41 }) },
    });
    await list();
    await userEvent.click(within(card()).getByRole("button", { name: "Delete" }));
    expect(card()).toHaveTextContent("Now · 3 of 3");
    await userEvent.click(within(card()).getByRole("button", { name: "Work on this" }));
    await waitFor(() => expect(shell.argsOf("delete_milestone")).toHaveLength(1));
    act(() => deleted());
    await waitFor(() => expect(shell.argsOf("start_session")).toHaveLength(1));
    expect(askedAfterDeletion).toBe(true);
    const order = shell.calls
      .map((call) => call.command)
      .filter((name) => name === "delete_milestone" || name === "start_session");
    expect(order).toEqual(["delete_milestone", "start_session"]);
  });

  it("restarts the whole assignment or one milestone through the dialog, with its toast", async () => {
    await show(plan);
    await userEvent.click(await screen.findByRole("button", { name: "Restart assignment" }));
    const dialog = screen.getByRole("dialog", { name: "Restart every milestone?" });
    expect(dialog).toHaveTextContent("All milestones return to To do. Your setup, files, saved notes");
    await userEvent.click(within(dialog).getByRole("button", { name: "Restart" }));
    expect(await screen.findByText("Assignment restarted. Your files and notes are kept.")).toBeInTheDocument();
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(within(card()).getByRole("button", { name: "Restart milestone" }));
    await userEvent.click(
      within(screen.getByRole("dialog", { name: "Restart “Step 3”?" })).getByRole("button", { name: "Restart" }),
    );
    expect(await screen.findByText("Milestone restarted. Other milestones are kept.")).toBeInTheDocument();
    expect(shell.argsOf("restart_assignment")).toEqual([
      { assignmentId: 7, milestoneId: null },
      { assignmentId: 7, milestoneId: 3 },
    ]);
  });

  it("a failing restart keeps its dialog open", async () => {
    await show(plan, { restart_assignment: { error: { kind: "server", message: "disk I/O error" } } });
    await userEvent.click(await screen.findByRole("button", { name: "Restart assignment" }));
    await userEvent.click(screen.getByRole("button", { name: "Restart" }));
    expect(await screen.findByText("disk I/O error")).toBeInTheDocument();
    expect(screen.getByRole("dialog", { name: "Restart every milestone?" })).toBeInTheDocument();
  });

  it("Work on this starts a session on the assignment's track and goes to it", async () => {
    const store = await show(plan);
    await list();
    await userEvent.click(within(card()).getByRole("button", { name: "Work on this" }));
    await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "session", courseId: 3, sessionId: 41 }));
    expect(shell.argsOf("start_session")).toEqual([{ courseId: 3, assignmentId: 7, track: "assignment" }]);
  });

  it("a session that cannot start is a toast, and the button can be pressed again", async () => {
    await show(plan, { start_session: { error: { kind: "auth", message: "Sign in again." } } });
    await list();
    await userEvent.click(within(card()).getByRole("button", { name: "Work on this" }));
    expect(await screen.findByText("Sign in again.")).toBeInTheDocument();
    expect(within(card()).getByRole("button", { name: "Work on this" })).toBeEnabled();
  });

  it.each([
    [null, "Let’s set this one up", "Set up"],
    [[], "Setup isn’t finished", "Finish setup"],
  ])("before a plan: %j shows %s and opens the setup", async (answers, title, button) => {
    setPrefs({ tipsSeen: [] });
    const store = await show(null, {
      assignment_setup: {
        result:
          answers === null
            ? null
            : {
                ...planned([]),
                status: "answering",
                questions: [{ id: "a", text: "?", kind: "text", required: true }],
                answers: {},
              },
      },
    });
    expect(await screen.findByText(title)).toBeInTheDocument();
    if (answers !== null)
      expect(screen.getByText(/Your answers so far are saved — 1 question left\./)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: button }));
    expect(store.getSnapshot().setupFor).toEqual({ courseId: 3, assignmentId: 7, change: false });
  });

  it("Change on Your part opens the setup to change the answers", async () => {
    const store = await show(plan);
    const part = (await screen.findByRole("heading", { name: "Your part" })).closest("section")!;
    await userEvent.click(within(part).getByRole("button", { name: "Change" }));
    expect(store.getSnapshot().setupFor).toEqual({ courseId: 3, assignmentId: 7, change: true });
  });
});

describe("the Files tab", () => {
  it("lists the assignment's files and the work files not among them, and opens each", async () => {
    await show(plan, {
      work_files: {
        result: [
          { relPath: "Lab 1/brief.txt", lines: 1, added: 0, removed: 0, isNew: false, unreviewed: false },
          { relPath: "code/shell.c", lines: 42, added: 0, removed: 0, isNew: false, unreviewed: false },
        ],
      },
      work_notes: { result: [note(5, "code/shell.c", 1), note(6, "Lab 1/brief.txt", 1)] },
      work_file_text: { result: { lines: ["int main(void) {", "}"], truncated: false } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Files" }));
    const files = await screen.findByRole("list", { name: "Files" });
    expect(
      within(files)
        .getAllByRole("button")
        .map((row) => row.textContent),
    ).toEqual(["brief.txt1", "spec.pdfpdf", "notes.txttxt"]);
    expect(screen.getByRole("heading", { name: "Your code · code" })).toBeInTheDocument();
    const viewer = () => document.querySelector<HTMLElement>(".file-viewer")!;
    await waitFor(() => expect(viewer()).toHaveTextContent("Write a shell."));
    expect(viewer()).toHaveTextContent("Note 6");
    await userEvent.click(
      within(screen.getByRole("list", { name: "Your work files" })).getByRole("button", { name: /shell\.c/ }),
    );
    expect(await screen.findByText("int main(void) {")).toBeInTheDocument();
    expect(shell.argsOf("work_file_text")).toEqual([{ assignmentId: 7, relPath: "code/shell.c" }]);
    expect(viewer()).toHaveTextContent("Note 5");
    expect(screen.getByRole("button", { name: "Add files" })).toBeInTheDocument();
  });

  it("a route with a noteId opens the note's work file at its line", async () => {
    await show(
      plan,
      {
        work_files: {
          result: [{ relPath: "code/shell.c", lines: 3, added: 0, removed: 0, isNew: false, unreviewed: false }],
        },
        work_notes: { result: [note(5, "code/shell.c", 2)] },
        work_file_text: { result: { lines: ["a", "b", "c"], truncated: false } },
      },
      { ...here, noteId: 5 },
    );
    await waitFor(() => expect(document.querySelector('[data-line="2"]')).toHaveClass("cursor"));
    expect(document.querySelector(".file-viewer")).toHaveTextContent("Note 5");
    expect(within(screen.getByRole("list", { name: "Your work files" })).getByRole("button")).toHaveClass(
      "is-selected",
    );
  });

  it("a note opened from the Plan tab's notes panel shows on the Files tab at its file, marked selected", async () => {
    await show(plan, {
      work_files: {
        result: [{ relPath: "code/shell.c", lines: 3, added: 0, removed: 0, isNew: false, unreviewed: false }],
      },
      work_notes: { result: [note(5, "code/shell.c", 3)] },
      work_file_text: { result: { lines: ["a", "b", "c"], truncated: false } },
      code_folder: { result: "/h/Lab 1/code" },
      personal_notes: { result: "" },
    });
    const open = await screen.findByRole("button", { name: /shell\.c:3/ });
    await userEvent.click(open);
    await waitFor(() => expect(document.querySelector('[data-line="3"]')).toHaveClass("cursor"));
    expect(screen.getByRole("button", { name: "Files" })).toHaveAttribute("aria-pressed", "true");
    expect(document.querySelector(".work-note.is-selected")).toHaveTextContent("Note 5");
  });

  it("a work file goes by its file name in the list and in the notes panel, its folder a second line", async () => {
    await show(plan, {
      work_files: {
        result: [{ relPath: "code/src/shell.c", lines: 3, added: 0, removed: 0, isNew: false, unreviewed: false }],
      },
      work_notes: { result: [note(5, "code/src/shell.c", 3)] },
      work_file_text: { result: { lines: ["a", "b", "c"], truncated: false } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Files" }));
    const row = within(await screen.findByRole("list", { name: "Your work files" })).getByRole("button");
    expect(row.querySelector(".file-name")?.firstChild).toHaveTextContent(/^shell\.c$/);
    expect(row.querySelector(".file-folder")).toHaveTextContent(/^src$/);
    expect(row).toHaveAttribute("title", "code/src/shell.c");
    const place = await screen.findByRole("button", { name: /:3$/ });
    expect(place).toHaveTextContent(/^shell\.c:3$/);
    expect(place).toHaveAttribute("title", "code/src/shell.c");
  });

  it("a route with a fileId opens that file, or the first one when it is not listed", async () => {
    await show(plan, {}, { ...here, fileId: 12 });
    expect(await screen.findByTitle("spec.pdf")).toBeInTheDocument();
  });

  it("Add files opens the picker with this assignment preselected", async () => {
    const store = await show(plan, {
      "shell.dialog.open": { result: ["/home/s/extra.txt"] },
      inspect_paths: { result: [{ path: "/home/s/extra.txt", name: "extra.txt", isDir: false, size: 3 }] },
      class_base: { result: "/home/s/Documents/Ardel" },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Files" }));
    await userEvent.click(screen.getByRole("button", { name: "Add files" }));
    await waitFor(() => expect(store.getSnapshot().intake?.preselect).toBe(7));
    expect(shell.argsOf("shell.dialog.open")[0]).toMatchObject({ title: "Choose assignment files", multiple: true });
  });

  it("without an assignment: the course's other files, no tabs and no Add files", async () => {
    await show(plan, {}, { name: "assignment", courseId: 3, assignmentId: null });
    expect(await screen.findByRole("heading", { name: "Other course files" })).toBeInTheDocument();
    const files = await screen.findByRole("list", { name: "Files" });
    await waitFor(() =>
      expect(
        within(files)
          .getAllByRole("button")
          .map((row) => row.textContent),
      ).toEqual(["notes.txttxt"]),
    );
    expect(screen.queryByRole("button", { name: "Plan" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add files" })).toBeNull();
    expect(shell.argsOf("list_files")[0]).toEqual({ courseId: 3, assignmentId: null });
  });
});
