import { bench, describe } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import type { CourseFile } from "../../api";
import { installFakeShell } from "../../api/fake_shell";
import { AppProvider, AppStore } from "../../state";
import { course } from "../../test/courses";
import { FilesView } from "./FilesView";

// The Files tab of an assignment folder of 1,999 files against one of 99, each from its first
// drawing until its list stands drawn; the summary's "faster than" line is the ratio.

const os = course(3, "Operating Systems");

const filesOf = (count: number): CourseFile[] =>
  Array.from({ length: count }, (_, n) => ({
    id: n + 1,
    courseId: 3,
    assignmentId: 7,
    relPath: `Lab 1/part ${Math.floor(n / 50)}/worksheet ${n}.txt`,
    name: `worksheet ${n}.txt`,
    ext: "txt",
    kind: "text",
    size: 120,
    modified: 0,
    isSyllabus: false,
  }));

const listed = (count: number) => {
  const rows = document.querySelectorAll('[aria-label="Files"] > li');
  return rows.length > 0 && rows[0].textContent?.startsWith("worksheet 0.txt") === true && count > 0;
};

async function showTab(files: CourseFile[]) {
  const { restore } = installFakeShell({
    account_status: { result: null },
    list_courses: { result: [] },
    list_files: { result: files },
    read_text_file: { result: { lines: ["Write a shell."], truncated: false } },
    work_files: { result: [] },
    work_notes: { result: [] },
    code_folder: { result: null },
    personal_notes: { result: "" },
  });
  const store = new AppStore();
  render(
    <AppProvider store={store}>
      <FilesView course={os} assignmentId={7} info={null} folder="Lab 1" focus={null} onFocus={() => {}} />
    </AppProvider>,
  );
  // The shell's answers are promises: let them settle until the list is drawn.
  while (!listed(files.length)) await act(async () => {});
  cleanup();
  restore();
}

const few = filesOf(99);
const many = filesOf(1999);

describe("the Files tab's list", () => {
  bench("99 files", () => showTab(few), { time: 2000 });
  bench("1,999 files", () => showTab(many), { time: 2000 });
});
