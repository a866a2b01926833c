import { afterEach, describe, expect, it } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Assessment, Course, CourseModel, Unit } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { courseModel, modelAssignment } from "../../test/course_models";
import { course } from "../../test/courses";
import { showScreen, type RenderedApp } from "../../test/render_app";
import { dueLabel, todayText } from "../../ui";
import { readPercent } from "../shared/Course";
import { deadlineEdit, deadlineForm, kindOptions } from "./deadline_form";
import { CourseScreen } from "./CourseScreen";
import { unitDates } from "./UnitCard";

const calc: Course = { ...course(5, "Calculus"), syllabusFileId: 30 };
const today = todayText();
const shift = (days: number) => {
  const date = new Date();
  date.setDate(date.getDate() + days);
  return todayText(date);
};
const unit = (
  id: number,
  title: string,
  starts: string | null,
  ends: string | null,
  concepts: string[] = [],
): Unit => ({
  id,
  title,
  starts,
  ends,
  summary: "",
  concepts: concepts.map((name, index) => ({ id: id * 10 + index, name })),
});
const assessment = (id: number, title: string, due: string | null, extra: Partial<Assessment> = {}): Assessment => ({
  id,
  title,
  kind: "quiz",
  due,
  weight: null,
  unitTitles: [],
  assignmentId: null,
  ...extra,
});
const folder = modelAssignment;
const model = (extra: Partial<CourseModel> = {}) =>
  courseModel({
    title: "Calculus I",
    code: "MATH 101",
    term: "Fall 2026",
    readAt: Math.floor(Date.now() / 1000) - 7200,
    ...extra,
  });

describe("the deadline form", () => {
  const m = model({ assignments: [folder(8, "PS 3", { assessmentId: 2 })] });
  it("fills from an assessment: date, time, weight, the link read from the assignment side", () => {
    expect(deadlineForm(assessment(2, "PS 3", "2026-10-03T09:30", { weight: "10%", assignmentId: 99 }), m)).toEqual({
      name: "PS 3",
      kind: "quiz",
      date: "3 Oct 2026",
      time: "9:30 am",
      weight: "10%",
      folder: "8",
    });
    expect(deadlineForm(null, m)).toEqual({ name: "", kind: "assignment", date: "", time: "", weight: "", folder: "" });
  });
  it.each<[string, string, string, string | null]>([
    ["date and time", "2026-10-03", "09:30", "2026-10-03T09:30"],
    ["date alone", "2026-10-03", "", "2026-10-03"],
    ["neither", "", "", null],
  ])("sends %s as its due text", (_, date, time, due) => {
    const form = { name: "x", kind: "exam", date, time, weight: "", folder: "" };
    expect(deadlineEdit(form, null, 5)).toEqual({
      id: null,
      courseId: 5,
      title: "x",
      kind: "exam",
      weight: null,
      due,
      assignmentId: null,
    });
  });
  it("offers a kind outside the usual ones as itself", () => {
    expect(kindOptions("quiz").map(([, label]) => label)).toEqual([
      "Assignment",
      "Quiz",
      "Exam",
      "Project",
      "Lab",
      "Reading",
      "Other",
    ]);
    expect(kindOptions("midterm").slice(-1)[0]).toEqual(["midterm", "midterm"]);
  });
  it.each([
    [0, 3, 0],
    [2, 3, 67],
    [0, 0, 0],
    [1, 0, 100],
    [5, 3, 100],
    [-1, 3, 0],
  ])("the reading bar for %i of %i is %i %", (done, total, percent) => {
    expect(readPercent({ done, total })).toBe(percent);
  });
  it.each<[string, Pick<Unit, "starts" | "ends">, string]>([
    [
      "a unit going on now with an end",
      { starts: "2000-01-01", ends: "2999-01-05" },
      `now · until ${dueLabel("2999-01-05")}`,
    ],
    [
      "a later unit with both dates",
      { starts: "2999-01-01", ends: "2999-01-05" },
      `${dueLabel("2999-01-01")} – ${dueLabel("2999-01-05")}`,
    ],
    ["a unit with neither", { starts: null, ends: null }, ""],
  ])("dates of %s", (_, dates, text) => {
    expect(unitDates(dates, today)).toBe(text);
  });
});

describe("the Course screen", () => {
  let shown: RenderedApp | undefined;
  afterEach(() => shown?.restore());

  const show = async (script: Record<string, Reply> = {}, courses = [calc]) => {
    shown = await showScreen(<CourseScreen courseId={5} />, courses, { course_model: { result: model() }, ...script });
    return shown;
  };
  const units = () => screen.getByRole("region", { name: "Units" });
  const deadlines = () => screen.getByRole("region", { name: "Coming up" });

  it("an unread model shows only the reading prompt, even with assignments", async () => {
    await show({ course_model: { result: model({ readAt: null, assignments: [folder(1, "PS 1")] }) } });
    expect(await screen.findByText("I haven't read this course yet")).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "Units" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Read again" })).toBeNull();
  });

  it("a read model without units: the note, the reading status above it, the strip's pill and read time", async () => {
    const { store } = await show();
    expect(await screen.findByText("No units found")).toBeInTheDocument();
    expect(screen.getByText("Calculus I · Fall 2026")).toBeInTheDocument();
    expect(screen.getByText("Read 2 h ago")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Syllabus" }));
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 5, assignmentId: null, fileId: 30 });
  });

  it("reads again with the bar following read-progress, clamped to 100 %, then shows the outcome", async () => {
    let finish!: (report: unknown) => void;
    const { shell } = await show({ read_course: { run: () => new Promise((resolve) => (finish = resolve)) } });
    await userEvent.click(await screen.findByRole("button", { name: "Read again" }));
    expect(shell.argsOf("read_course")).toEqual([{ courseId: 5, force: true }]);
    // It cannot be pressed again while it reads, and it keeps the focus meanwhile.
    const reading = screen.getByRole("button", { name: "Reading…" });
    expect(reading).toHaveAttribute("aria-disabled", "true");
    expect(document.activeElement).toBe(reading);
    expect(within(units()).getByText("Starting…")).toBeInTheDocument();
    expect(within(units()).queryByRole("progressbar")).toBeNull();
    const bar = () => within(units()).getByRole("progressbar");
    for (const [label, done, percent] of [
      ["Reading the syllabus", 0, 0],
      ["Reading PS 1", 1, 33],
      ["Reading PS 2", 2, 67],
    ] as const) {
      act(() => shell.emit("read-progress", { courseId: 5, label, done, total: 3 }));
      expect(within(units()).getByText(label)).toBeInTheDocument();
      expect(bar()).toHaveAttribute("aria-valuenow", String(percent));
      expect(bar().firstElementChild).toHaveStyle({ width: `${percent}%` });
    }
    act(() => shell.emit("read-progress", { courseId: 5, label: "Done", done: 3, total: 3 }));
    await act(async () =>
      finish({
        units: 0,
        assessments: 0,
        assignmentsRead: 1,
        skipped: 2,
        problems: ["PS 2 could not be read."],
        notes: ["Check the term."],
      }),
    );
    expect(await within(units()).findByText("PS 2 could not be read.")).toBeInTheDocument();
    expect(within(units()).getByText("Check the term.")).toBeInTheDocument();
    expect(within(units()).getByText("2 unchanged assignments skipped.")).toBeInTheDocument();
    // The button waited through the reading: the focus is on what the reading said.
    await waitFor(() => expect(document.activeElement).toBe(units().querySelector(".reading-status")));
  });

  it("rescans and toasts the file count; a failure toasts and the button works again", async () => {
    const { shell, store } = await show({ rescan_course: { error: "The course folder has moved." } });
    await userEvent.click(await screen.findByRole("button", { name: "Rescan folder" }));
    await waitFor(() => expect(store.getSnapshot().toastText).toBe("The course folder has moved."));
    expect(store.getSnapshot().toastKind).toBe("error");
    shell.script("rescan_course", { result: { ...calc, fileCount: 12 } });
    await userEvent.click(screen.getByRole("button", { name: "Rescan folder" }));
    await waitFor(() => expect(store.getSnapshot().toastText).toBe("Rescanned · 12 files"));
    expect(shell.argsOf("rescan_course")).toEqual([{ courseId: 5 }, { courseId: 5 }]);
  });

  it("a rescan's toast names the folders the scan passed over", async () => {
    const { store } = await show({
      rescan_course: {
        result: {
          ...calc,
          fileCount: 2000,
          truncated: true,
          leftOut: ["lab-data"],
          tooDeep: [],
          unreadableNames: ["old"],
          scanNotice:
            "I left out files in lab-data. Some file names in old aren't readable, so I left those files out.",
        },
      },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Rescan folder" }));
    await waitFor(() =>
      expect(store.getSnapshot().toastText).toBe(
        "Rescanned · 2,000 files. I left out files in lab-data. " +
          "Some file names in old aren't readable, so I left those files out.",
      ),
    );
  });

  it("edits a unit: the form from the unit, concepts split at commas; a failure keeps the form and what was typed", async () => {
    const { shell, store } = await show({
      course_model: {
        result: model({ units: [unit(1, "Limits", "2000-01-01", "2999-01-01", ["continuity", "epsilon"])] }),
      },
      edit_unit: { error: { kind: "bad_request", message: "Give the unit a name." } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Edit unit" }));
    const title = screen.getByRole("textbox", { name: "Unit" });
    await waitFor(() => expect(title).toHaveFocus());
    expect(screen.getByRole("textbox", { name: "Concepts, separated by commas" })).toHaveValue("continuity, epsilon");
    await userEvent.clear(title);
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await within(units()).findByText("Give the unit a name.")).toBeInTheDocument();
    expect(store.getSnapshot().toastText).toBeNull();
    expect(title).toHaveValue("");
    shell.script("edit_unit", { result: null });
    await userEvent.type(title, "Limits and continuity");
    const concepts = screen.getByRole("textbox", { name: "Concepts, separated by commas" });
    await userEvent.clear(concepts);
    await userEvent.type(concepts, "a, b,,c");
    const ends = screen.getByLabelText("Ends");
    await userEvent.clear(ends);
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("textbox", { name: "Unit" })).toBeNull());
    expect(shell.argsOf("edit_unit")[1]).toEqual({
      edit: { id: 1, title: "Limits and continuity", starts: "2000-01-01", ends: null, concepts: ["a", " b", "", "c"] },
    });
    expect(store.getSnapshot().modelVersion).toBe(1);
  });

  it("lists upcoming deadlines with their parts, past ones behind the chip", async () => {
    const { store } = await show({
      course_model: {
        result: model({
          assessments: [
            assessment(1, "Quiz 0", shift(-1)),
            assessment(2, "PS 3", today, { weight: "10%", kind: "assignment" }),
            assessment(3, "Reading", null, { kind: "reading" }),
          ],
          assignments: [folder(8, "ps3", { assessmentId: 2 })],
        }),
      },
    });
    await screen.findByText("PS 3");
    const rows = [...deadlines().querySelectorAll(".due-row")];
    expect(rows.map((row) => row.className)).toEqual(["due-row soon", "due-row"]);
    expect(rows[0]).toHaveTextContent(`assignment · ${dueLabel(today)} · today · 10% · folder: ps3`);
    expect(rows[1]).toHaveTextContent("—Readingreading · no date");
    expect(within(rows[1] as HTMLElement).queryByRole("button", { name: "Open assignment" })).toBeNull();
    expect(screen.queryByText("Quiz 0")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Show 1 past" }));
    const past = deadlines().querySelector(".due-row.past")!;
    expect(past).toHaveTextContent("Quiz 0");
    expect(
      within(past as HTMLElement)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual(["Edit"]);
    expect(screen.getByRole("button", { name: "Hide 1 past" })).toBeInTheDocument();
    await userEvent.click(within(rows[0] as HTMLElement).getByRole("button", { name: "Open assignment" }));
    expect(store.getSnapshot().route).toEqual({ name: "assignment", courseId: 5, assignmentId: 8 });
  });

  it("the deadline editor is modal: Tab stays inside, Escape closes it unsaved, and the focus goes back to Edit", async () => {
    const { shell } = await show({
      course_model: { result: model({ assessments: [assessment(2, "Midterm", "2999-10-03")] }) },
      edit_assessment: { result: 2 },
    });
    const edit = await within(await screen.findByRole("region", { name: "Coming up" })).findByRole("button", {
      name: "Edit",
    });
    await userEvent.click(edit);
    const dialog = screen.getByRole("dialog", { name: "Edit Midterm" });
    expect(within(dialog).getByRole("textbox", { name: "Name" })).toHaveFocus();
    for (let i = 0; i < 12; i++) {
      await userEvent.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(edit).toHaveFocus());
    expect(shell.argsOf("edit_assessment")).toEqual([]);
  });

  it("edits a deadline with a time; a kind outside the usual ones stays as it is", async () => {
    const { shell, store } = await show({
      course_model: {
        result: model({
          assessments: [assessment(2, "Midterm", "2999-10-03T09:30", { kind: "midterm", weight: "25%" })],
          assignments: [folder(8, "ps3"), folder(9, "essay", { assessmentId: 2 })],
        }),
      },
      edit_assessment: { result: 2 },
    });
    await userEvent.click(
      await within(await screen.findByRole("region", { name: "Coming up" })).findByRole("button", { name: "Edit" }),
    );
    const dialog = screen.getByRole("dialog", { name: "Edit Midterm" });
    expect(within(dialog).getByLabelText("Due date")).toHaveValue("3 Oct 2999");
    expect(within(dialog).getByLabelText("Time (optional)")).toHaveValue("9:30 am");
    expect(within(dialog).getByRole("combobox", { name: "Kind" })).toHaveValue("midterm");
    expect(within(dialog).getByRole("combobox", { name: "Assignment folder" })).toHaveValue("9");
    await userEvent.selectOptions(within(dialog).getByRole("combobox", { name: "Assignment folder" }), "8");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.argsOf("edit_assessment")).toEqual([
      {
        edit: {
          id: 2,
          courseId: 5,
          title: "Midterm",
          kind: "midterm",
          weight: "25%",
          due: "2999-10-03T09:30",
          assignmentId: 8,
        },
      },
    ]);
    expect(store.getSnapshot().modelVersion).toBe(1);
  });

  it("a new deadline starts as an assignment; a time without a date keeps Save off and says why; a failure keeps the dialog and what was typed", async () => {
    const { shell, store } = await show({
      edit_assessment: { error: { kind: "bad_request", message: "Give it a name." } },
    });
    await userEvent.click(
      await within(await screen.findByRole("region", { name: "Coming up" })).findByRole("button", { name: "Add" }),
    );
    const dialog = screen.getByRole("dialog", { name: "Add a deadline" });
    const add = within(dialog).getByRole("button", { name: "Add deadline" });
    expect(within(dialog).getByRole("combobox", { name: "Kind" })).toHaveValue("assignment");
    expect(add).toBeDisabled();
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Name" }), "PS 7");
    await userEvent.type(within(dialog).getByLabelText("Time (optional)"), "14:00");
    expect(add).toBeDisabled();
    expect(add).toHaveAccessibleDescription("Add a date for that time, or clear the time.");
    await userEvent.type(within(dialog).getByLabelText("Due date"), "2999-04-01");
    expect(add).toBeEnabled();
    await userEvent.click(add);
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Give it a name.");
    expect(store.getSnapshot().toastText).toBeNull();
    expect(within(dialog).getByRole("textbox", { name: "Name" })).toHaveValue("PS 7");
    expect(shell.argsOf("edit_assessment")[0]).toEqual({
      edit: {
        id: null,
        courseId: 5,
        title: "PS 7",
        kind: "assignment",
        weight: null,
        due: "2999-04-01T14:00",
        assignmentId: null,
      },
    });
  });

  it("deletes a deadline; a failing delete is told in the dialog, which stays", async () => {
    const { shell, store } = await show({
      course_model: { result: model({ assessments: [assessment(4, "Lab", "2999-01-01")] }) },
      delete_assessment: { error: "database is locked" },
    });
    await userEvent.click(
      await within(await screen.findByRole("region", { name: "Coming up" })).findByRole("button", { name: "Edit" }),
    );
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    const dialog = screen.getByRole("dialog", { name: "Edit Lab" });
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("database is locked");
    expect(store.getSnapshot().toastText).toBeNull();
    shell.script("delete_assessment", { result: null });
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.argsOf("delete_assessment")).toEqual([{ id: 4 }, { id: 4 }]);
    expect(store.getSnapshot().modelVersion).toBe(1);
  });

  it.each([
    ["2025-02-30", "February 2025 has no day 30."],
    ["275760-09-13", "Pick a year between 1900 and 9999."],
  ])("the deadline editor refuses %s with a sentence under the field and keeps it", async (typed, sentence) => {
    const { shell } = await show({ edit_assessment: { result: 1 } });
    await userEvent.click(
      await within(await screen.findByRole("region", { name: "Coming up" })).findByRole("button", { name: "Add" }),
    );
    const dialog = screen.getByRole("dialog", { name: "Add a deadline" });
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Name" }), "PS 7");
    const date = within(dialog).getByRole("textbox", { name: "Due date" });
    await userEvent.type(date, typed);
    await userEvent.click(within(dialog).getByRole("button", { name: "Add deadline" }));
    expect(date).toHaveAccessibleDescription(sentence);
    expect(date).toHaveValue(typed);
    expect(dialog).not.toHaveTextContent("NaN");
    expect(shell.argsOf("edit_assessment")).toEqual([]);
    await userEvent.clear(date);
    await userEvent.type(date, "18 Dec 2026");
    await userEvent.click(within(dialog).getByRole("button", { name: "Add deadline" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.argsOf("edit_assessment")[0]).toMatchObject({ edit: { due: "2026-12-18" } });
  });

  it("the deadline editor shows a date the app's way and leaves an empty time empty; what is typed is written that way", async () => {
    const { shell } = await show({
      course_model: { result: model({ assessments: [assessment(4, "Lab", "2999-12-18")] }) },
      edit_assessment: { result: 4 },
    });
    await userEvent.click(
      await within(await screen.findByRole("region", { name: "Coming up" })).findByRole("button", { name: "Edit" }),
    );
    const dialog = screen.getByRole("dialog", { name: "Edit Lab" });
    const date = within(dialog).getByRole("textbox", { name: "Due date" });
    const time = within(dialog).getByRole("textbox", { name: "Time (optional)" });
    expect(date).toHaveValue("18 Dec 2999");
    expect(time).toHaveValue("");
    await userEvent.type(time, "5pm");
    await userEvent.tab();
    expect(time).toHaveValue("5:00 pm");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.argsOf("edit_assessment")[0]).toMatchObject({ edit: { due: "2999-12-18T17:00" } });
  });

  it("a deadline stored with a date no calendar has shows it as it is, without NaN", async () => {
    await show({ course_model: { result: model({ assessments: [assessment(4, "Lab", "275760-09-13")] }) } });
    const row = (await within(deadlines()).findByText("Lab")).closest("li")!;
    expect(row).toHaveTextContent("—Labquiz · 275760-09-13");
    expect(row).not.toHaveTextContent("NaN");
  });

  it("a unit's form shows its dates the app's way and refuses a day the calendar does not have", async () => {
    const { shell } = await show({
      course_model: { result: model({ units: [unit(1, "Limits", "2000-01-01", null)] }) },
      edit_unit: { result: null },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Edit unit" }));
    expect(screen.getByRole("textbox", { name: "Starts" })).toHaveValue("1 Jan 2000");
    const ends = screen.getByRole("textbox", { name: "Ends" });
    expect(ends).toHaveValue("");
    await userEvent.type(ends, "2025-02-30");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(ends).toHaveAccessibleDescription("February 2025 has no day 30.");
    expect(shell.argsOf("edit_unit")).toEqual([]);
    await userEvent.clear(ends);
    await userEvent.type(ends, "28 Feb 2025");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("textbox", { name: "Unit" })).toBeNull());
    expect(shell.argsOf("edit_unit")[0]).toMatchObject({ edit: { starts: "2000-01-01", ends: "2025-02-28" } });
  });

  it("lists the assignment folders with what was read", async () => {
    await show({
      course_model: {
        result: model({
          assignments: [
            folder(1, "ps1", { read: true, questions: [{ label: "1", text: "", concepts: [] }], due: "2999-02-01" }),
            folder(2, "essay"),
          ],
        }),
      },
    });
    const block = await screen.findByRole("region", { name: "Assignments" });
    expect(
      within(block)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual([`ps11 question read · due ${dueLabel("2999-02-01")}`, "essaynot read yet"]);
  });

  it("has no Syllabus button when the course has no syllabus file", async () => {
    await show({}, [{ ...calc, syllabusFileId: null }]);
    await screen.findByText("No units found");
    expect(screen.queryByRole("button", { name: "Syllabus" })).toBeNull();
  });
});
