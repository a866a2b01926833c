// The deadline editor's form: filled from an assessment, turned back into an edit.
import { courseModelApi, type Assessment, type AssessmentEdit, type CourseModel } from "../../api";
import { readDate, readTime, showDate, showTime } from "./date_text";

export interface DeadlineForm {
  name: string;
  kind: string;
  /** The date and time as written in the fields ("18 Dec 2026", "5:00 pm"). */
  date: string;
  time: string;
  weight: string;
  /** The linked assignment's id as text; empty for none. */
  folder: string;
}

/** The form for an existing assessment (null: a new one). The link is read from the assignment side. */
export function deadlineForm(assessment: Assessment | null, model: CourseModel): DeadlineForm {
  const due = assessment?.due ?? "";
  const linked = assessment ? model.assignments.find((a) => a.assessmentId === assessment.id) : undefined;
  return {
    name: assessment?.title ?? "",
    kind: assessment?.kind || "assignment",
    date: showDate(due.slice(0, 10)),
    time: due.includes("T") ? showTime(due.slice(11, 16)) : "",
    weight: assessment?.weight ?? "",
    folder: linked ? String(linked.id) : "",
  };
}

/** The kinds the select offers: the usual ones, and a kind of the form's own that is not among them, as it is. */
export function kindOptions(kind: string): ReadonlyArray<readonly [string, string]> {
  const known: readonly string[] = courseModelApi.assessmentKinds;
  const options = known.map((k) => [k, k[0].toUpperCase() + k.slice(1)] as const);
  return known.includes(kind) ? options : [...options, [kind, kind] as const];
}

/** A time was given without the date it belongs to. */
export const timeWithoutDate = (form: DeadlineForm): boolean => form.time.trim() !== "" && form.date.trim() === "";

/** The fields' date and time can be kept: each is empty or a real date (or time) of the calendar. */
export const datesReadable = (form: Pick<DeadlineForm, "date" | "time">): boolean =>
  readDate(form.date).problem === undefined && readTime(form.time).problem === undefined;

/** The form can be saved: it has a name, and no time without a date. */
export const canSave = (form: DeadlineForm): boolean => form.name.trim() !== "" && !timeWithoutDate(form);

/** The due text of readable fields: null without a date, the date alone without a time, else date T time. */
export function dueOf(form: Pick<DeadlineForm, "date" | "time">): string | null {
  const date = readDate(form.date).value ?? "";
  const time = readTime(form.time).value ?? "";
  if (date === "") return null;
  return time === "" ? date : `${date}T${time}`;
}

export function deadlineEdit(form: DeadlineForm, id: number | null, courseId: number): AssessmentEdit {
  return {
    id,
    courseId,
    title: form.name,
    kind: form.kind,
    weight: form.weight === "" ? null : form.weight,
    due: dueOf(form),
    assignmentId: form.folder === "" ? null : Number(form.folder),
  };
}
