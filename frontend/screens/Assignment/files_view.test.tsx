import { afterEach, describe, expect, it } from "vitest";
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import type { CourseFile, WorkFileSummary, WorkNote } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { course } from "../../test/courses";
import { renderWithApp } from "../../test/render_app";
import { FilesView } from "./FilesView";

const os = course(3, "Operating Systems");

const file = (id: number, relPath: string): CourseFile => ({
  id,
  courseId: 3,
  assignmentId: 7,
  relPath,
  name: relPath.split("/").pop()!,
  ext: relPath.split(".").pop()!,
  kind: "text",
  size: 120,
  modified: 0,
  isSyllabus: false,
});
const workFile = (relPath: string, lines = 3): WorkFileSummary => ({
  relPath,
  lines,
  added: 0,
  removed: 0,
  isNew: false,
  unreviewed: false,
});
const note = (id: number, relPath: string, line: number): WorkNote => ({
  id,
  relPath,
  line,
  lineText: "",
  text: `Note ${id}`,
  kind: "fix",
  status: "open",
  createdAt: 0,
});

/** The tab with its focused note kept as the screen keeps it. */
function Tab() {
  const [focus, setFocus] = useState<WorkNote | null>(null);
  return <FilesView course={os} assignmentId={7} info={null} folder="Lab 1" focus={focus} onFocus={setFocus} />;
}

let restore: (() => void) | undefined;
afterEach(() => restore?.());

function show(script: Record<string, Reply>) {
  ({ restore } = renderWithApp(<Tab />, {
    list_files: { result: [file(11, "Lab 1/brief.txt"), file(12, "Lab 1/tasks.txt")] },
    read_text_file: { result: { lines: ["Write a shell.", "Add pipes.", "Add redirects."], truncated: false } },
    work_files: { result: [workFile("code/shell.c")] },
    work_file_text: { result: { lines: ["int main(void) {", "  return 0;", "}"], truncated: false } },
    work_notes: { result: [note(5, "code/shell.c", 1), note(6, "Lab 1/tasks.txt", 2)] },
    code_folder: { result: "/h/Lab 1/code" },
    personal_notes: { result: "" },
    ...script,
  }));
}

const viewer = () => document.querySelector<HTMLElement>(".file-viewer");

describe("the Files tab's notes", () => {
  it("opening a note on a course file while a work file is shown moves the list and the viewer to it", async () => {
    show({});
    await userEvent.click(
      await within(await screen.findByRole("list", { name: "Your work files" })).findByRole("button", {
        name: /shell\.c/,
      }),
    );
    expect(await screen.findByText("int main(void) {")).toBeInTheDocument();

    await userEvent.click(await screen.findByRole("button", { name: "tasks.txt:2" }));
    const files = screen.getByRole("list", { name: "Files" });
    await waitFor(() =>
      expect(within(files).getByRole("button", { name: /tasks\.txt/ })).toHaveAttribute("aria-current", "true"),
    );
    expect(
      within(screen.getByRole("list", { name: "Your work files" })).getByRole("button", { name: /shell\.c/ }),
    ).not.toHaveClass("is-selected");
    await waitFor(() => expect(document.querySelector('[data-line="2"]')).toHaveClass("cursor"));
    expect(viewer()).not.toHaveTextContent("int main(void) {");
    expect(viewer()).toHaveTextContent("Note 6");
  });

  it("opening a note on a work file while a course file is shown moves to the work file's line", async () => {
    show({});
    await waitFor(() => expect(viewer()).toHaveTextContent("Write a shell."));
    await userEvent.click(await screen.findByRole("button", { name: "shell.c:1" }));
    expect(await screen.findByText("int main(void) {")).toBeInTheDocument();
    expect(
      within(screen.getByRole("list", { name: "Your work files" })).getByRole("button", { name: /shell\.c/ }),
    ).toHaveClass("is-selected");
    await waitFor(() => expect(document.querySelector('[data-line="1"]')).toHaveClass("cursor"));
  });
});
