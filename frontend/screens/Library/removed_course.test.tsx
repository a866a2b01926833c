// What the run keeps about a course's assignments goes with the course: the program gives a
// removed course's ids to the next new rows, so a course removed and added again (or the
// student signing out and in) starts on its assignments afresh.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeShell } from "../../api/fake_shell";
import type { Course, SetupQuestion, SetupState } from "../../api";
import { AppRoot } from "../../app/AppRoot";
import { preloadScreens } from "../../app";
import { defaultPrefs, setPrefs, type AppStore } from "../../state";
import { answering, milestone, planned } from "../../test/assignments";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course } from "../../test/courses";
import { renderWithApp } from "../../test/render_app";

const os = course(3, "Operating Systems");
const words: SetupQuestion = { id: "q1", text: "Anything I should know?", kind: "text", choices: [], required: false };
const typed = "I work alone on this one.";

let shell: FakeShell;
let restore: () => void;
let store: AppStore;
// The fake program: its course list, and the one assignment's plan that the commands change.
let courses: Course[];
let plan: SetupState;
const freshPlan = () => planned([milestone(1), milestone(2)]);

beforeEach(async () => {
  localStorage.clear();
  setPrefs({ ...defaultPrefs, tipsSeen: ["assignment.files"] });
  courses = [os];
  plan = freshPlan();
  await preloadScreens();
  ({ shell, restore, store } = renderWithApp(<AppRoot />, {
    account_status: { result: { email: "s@uni.edu" } },
    list_courses: { run: () => structuredClone(courses) },
    remove_course: {
      run: () => {
        courses = [];
        return null;
      },
    },
    import_course: {
      run: () => {
        // Added again: the same ids, and a new assignment with a plan of its own.
        courses = [os];
        plan = freshPlan();
        return { course: os, truncated: false, leftOut: [], tooDeep: [], unreadableNames: [] };
      },
    },
    list_assignments: {
      result: [{ id: 7, courseId: 3, name: "Shell lab", folder: "Lab 1", dueAt: null, fileCount: 0, modified: 0 }],
    },
    course_model: {
      result: courseModel({
        readAt: 1,
        assignments: [modelAssignment(7, "Shell lab", { folder: "Lab 1", read: true })],
      }),
    },
    start_assignment_setup: { result: answering([words]) },
    answer_setup: { result: null },
    assignment_setup: { run: () => structuredClone(plan) },
    delete_milestone: {
      run: (args) => {
        plan.milestones = plan.milestones.filter((entry) => entry.id !== (args as { id: number }).id);
        return null;
      },
    },
    list_files: { result: [] },
    work_notes: { result: [] },
    work_files: { result: [] },
    code_folder: { result: null },
    due_count: { result: 0 },
    course_doodles: { result: [] },
    account_sign_out: { result: null },
    "shell.app.version": { result: "0.2.1" },
  }));
  await waitFor(() => expect(store.getSnapshot().route).toEqual({ name: "home" }));
});
afterEach(() => restore?.());

const answerField = async () => {
  await screen.findByRole("heading", { name: words.text });
  return screen.findByRole("textbox", { name: "Your answer" });
};
/** Types an answer into the setup and closes it with Finish later. */
async function leaveDraft() {
  act(() => store.openSetup(3, 7));
  await userEvent.type(await answerField(), typed);
  await userEvent.keyboard("{Escape}");
  await userEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Finish later" }));
}
const milestoneTitles = async () =>
  within(await screen.findByRole("list", { name: "Milestone order" }))
    .getAllByRole("listitem")
    .map((item) => item.textContent);

describe("a course removed and added again", () => {
  it("shows its assignment's setup without the old draft, and its plan without the old deletion", async () => {
    await leaveDraft();
    act(() => store.go({ name: "assignment", courseId: 3, assignmentId: 7 }));
    await userEvent.click(await screen.findByRole("button", { name: "Step 2" }));
    await userEvent.click(
      within(document.querySelector<HTMLElement>(".ms-card")!).getByRole("button", { name: "Delete" }),
    );
    await waitFor(() => expect(shell.argsOf("delete_milestone")).toEqual([{ id: 2 }]));
    await waitFor(async () => expect(await milestoneTitles()).toEqual(["⠿1Step 1"]));

    act(() => store.go({ name: "library" }));
    await userEvent.click(await screen.findByRole("button", { name: "Remove Operating Systems" }));
    await userEvent.click(screen.getByRole("button", { name: "Remove course" }));
    await screen.findByText("Removed Operating Systems. Its folder is untouched.");
    await act(() => store.importFolder(os.folder));

    act(() => store.go({ name: "assignment", courseId: 3, assignmentId: 7 }));
    await waitFor(async () => expect(await milestoneTitles()).toEqual(["⠿1Step 1", "⠿2Step 2"]));
    act(() => store.openSetup(3, 7));
    expect(await answerField()).toHaveValue("");
  });
});

describe("signing out", () => {
  it("forgets the setup drafts typed before", async () => {
    await leaveDraft();
    act(() => store.go({ name: "settings", tab: "account" }));
    await userEvent.click(await screen.findByRole("button", { name: "Sign out" }));
    await screen.findByRole("heading", { name: "Welcome to Ardel" });
    act(() => store.signedIn({ email: "s@uni.edu" }));
    act(() => store.openSetup(3, 7));
    expect(await answerField()).toHaveValue("");
  });
});
