import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import type { WorkFileSummary, WorkNote } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { course, courseFile } from "../../test/courses";
import { workNote } from "../../test/assignments";
import { renderWithApp } from "../../test/render_app";
import { FilesView } from "./FilesView";

const os = course(3, "Operating Systems");

const file = courseFile;
const workFile = (relPath: string, lines = 3): WorkFileSummary => ({
  relPath,
  lines,
  added: 0,
  removed: 0,
  isNew: false,
  unreviewed: false,
});
const note = workNote;

/** The tab with its focused note kept as the screen keeps it. */
function Tab() {
  const [focus, setFocus] = useState<WorkNote | null>(null);
  return <FilesView course={os} assignmentId={7} info={null} folder="Lab 1" focus={focus} onFocus={setFocus} />;
}

let restore: (() => void) | undefined;
afterEach(() => {
  restore?.();
  vi.restoreAllMocks();
});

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

describe("the Files tab's columns", () => {
  it("gives the side column's room to the viewer when the files belong to no assignment", async () => {
    ({ restore } = renderWithApp(
      <FilesView course={os} assignmentId={null} info={null} folder={null} focus={null} onFocus={() => {}} />,
      {
        list_files: { result: [{ ...file(11, "handbook.txt"), assignmentId: null }] },
        read_text_file: { result: { lines: ["Rules."], truncated: false } },
      },
    ));
    await screen.findByText("Rules.");
    const columns = document.querySelector(".files-cols") as HTMLElement;
    expect(columns.classList.contains("no-side")).toBe(true);
    expect(columns.querySelector(".side-col")).toBeNull();
  });
});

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

describe("a long file list", () => {
  const many = Array.from({ length: 1999 }, (_, n) => file(100 + n, `Lab 1/sheet ${n}.txt`));
  const rows = () => within(screen.getByRole("list", { name: "Files" })).getAllByRole("listitem");
  const showMany = async () => {
    show({ list_files: { result: many }, work_notes: { result: [note(9, "Lab 1/sheet 1500.txt", 2)] } });
    await waitFor(() => expect(rows()[0]).toHaveTextContent("sheet 0.txt"));
  };

  it("draws the rows in view, each telling its place in the whole list", async () => {
    await showMany();
    expect(rows().length).toBeLessThan(60);
    expect(rows()[0]).toHaveAttribute("aria-posinset", "1");
    expect(rows()[0]).toHaveAttribute("aria-setsize", "1999");
    expect(within(rows()[0]).getByRole("button")).toHaveAttribute("aria-current", "true");
  });

  it("is one Tab stop whose arrow, Home and End keys move the focus through every row", async () => {
    await showMany();
    const first = within(rows()[0]).getByRole("button");
    first.focus();
    expect(
      within(screen.getByRole("list", { name: "Files" }))
        .getAllByRole("button")
        .filter((button) => button.tabIndex === 0),
    ).toEqual([first]);
    await userEvent.keyboard("{End}");
    expect(document.activeElement).toHaveTextContent("sheet 1998.txt");
    expect(document.activeElement?.closest("li")).toHaveAttribute("aria-posinset", "1999");
    await userEvent.keyboard("{ArrowUp}{ArrowUp}");
    expect(document.activeElement).toHaveTextContent("sheet 1996.txt");
    await userEvent.keyboard("{Enter}");
    expect(document.activeElement).toHaveAttribute("aria-current", "true");
    await userEvent.keyboard("{Home}{ArrowDown}");
    expect(document.activeElement).toHaveTextContent("sheet 1.txt");
    // Leaving the list and coming back lands on the selected row.
    await userEvent.tab();
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toHaveTextContent("sheet 1996.txt");
  });

  it("draws the rows that scrolling brings into view", async () => {
    // A laid-out page: the block scrolls, 340 px high; its list starts 40 px down; rows are 34 px.
    const computed = window.getComputedStyle;
    vi.spyOn(window, "getComputedStyle").mockImplementation((element, pseudo) =>
      element.classList.contains("scrolling")
        ? ({ overflowY: "auto" } as CSSStyleDeclaration)
        : computed(element, pseudo),
    );
    const block = () => document.querySelector<HTMLElement>(".file-list")!;
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const box = (top: number, height: number) => ({ top, height, bottom: top + height }) as DOMRect;
      if (this.classList.contains("file-list")) return box(0, 340);
      if (this.getAttribute("aria-label") === "Files") return box(40 - block().scrollTop, 1999 * 36);
      if (this.hasAttribute("data-row")) return box(0, 34);
      return box(0, 0);
    });
    await showMany();
    const places = () => rows().map((row) => Number(row.getAttribute("aria-posinset")));
    expect(Math.max(...places())).toBeLessThan(30);
    block().scrollTop = 36 * 1000;
    fireEvent.scroll(block());
    await waitFor(() => expect(places()).toContain(1005));
    expect(places().filter((place) => place > 1)).toEqual(
      Array.from({ length: places().length - 1 }, (_, n) => places()[1] + n),
    );
    expect(places()[1]).toBeGreaterThan(980);
    expect(places().length).toBeLessThan(40);
  });

  it("a note on a file far down the list draws and selects its row", async () => {
    await showMany();
    await userEvent.click(await screen.findByRole("button", { name: "sheet 1500.txt:2" }));
    await waitFor(() =>
      expect(
        within(screen.getByRole("list", { name: "Files" })).getByRole("button", { name: /sheet 1500\.txt/ }),
      ).toHaveAttribute("aria-current", "true"),
    );
    expect(rows().length).toBeLessThan(60);
  });
});

describe("the work files", () => {
  it("are asked for only once the course files are listed, so their folder scan never runs ahead of the list", async () => {
    let answerList: (files: unknown) => void = () => {};
    const listing = new Promise((resolve) => (answerList = resolve));
    const app = renderWithApp(<Tab />, {
      list_files: { run: () => listing },
      read_text_file: { result: { lines: ["Write a shell."], truncated: false } },
      work_files: { result: [workFile("code/shell.c")] },
      work_notes: { result: [] },
      code_folder: { result: null },
      personal_notes: { result: "" },
    });
    ({ restore } = app);
    const { shell } = app;
    await waitFor(() => expect(shell.argsOf("list_files")).toHaveLength(1));
    await waitFor(() => expect(shell.argsOf("work_notes").length).toBeGreaterThan(0));
    expect(shell.argsOf("work_files")).toEqual([]);

    answerList([file(11, "Lab 1/brief.txt")]);
    await screen.findByText("shell.c");
    expect(shell.argsOf("work_files")).toEqual([{ assignmentId: 7 }]);
  });
});
