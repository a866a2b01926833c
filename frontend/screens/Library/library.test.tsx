import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { Course } from "../../api";
import type { Reply } from "../../api/fake_shell";
import { course } from "../../test/courses";
import { showApp, type ShownApp } from "../../test/show_app";
import { folderSummary } from "./CourseFolders";

const biology = course(1, "Biology");
const chemistry: Course = { ...course(2, "Chemistry", null), fileCount: 1, assignmentCount: 0 };

let app: ShownApp | undefined;
afterEach(() => {
  app?.restore();
  app = undefined;
});

function open(script: Record<string, Reply> = {}, courses = [biology, chemistry]) {
  return showApp({ name: "library" }, courses, { list_assignments: { result: [] }, ...script });
}
const folders = () => document.querySelector(".library-folders") as HTMLElement;
const toast = () => screen.findByRole("status");
const failureToast = () => screen.findByRole("alert");

describe("the Library", () => {
  it("lists the course folders with what each holds, and the sources block's empty state", async () => {
    app = await open();
    expect(await screen.findByRole("heading", { level: 1, name: "Library" })).toBeVisible();
    expect(within(folders()).getByText("Your folders")).toBeVisible();
    expect(within(folders()).getByText("read-only")).toBeVisible();
    expect(
      within(folders())
        .getAllByRole("heading", { level: 3 })
        .map((h) => h.textContent),
    ).toEqual(["Biology", "Chemistry"]);
    const rows = within(folders())
      .getAllByRole("button")
      .filter((button) => button.classList.contains("library-folder"));
    expect(rows.map((row) => row.textContent)).toEqual([
      "/h/Biology3 files · 1 assignment · syllabus found",
      "/h/Chemistry1 file · 0 assignments",
    ]);
    expect(screen.getByText("Sources the ardel used")).toBeVisible();
    expect(screen.getByText("No sources yet")).toBeVisible();
  });

  it.each([
    [{ ...biology, fileCount: 12, assignmentCount: 3 }, "12 files · 3 assignments · syllabus found"],
    [{ ...biology, syllabusFileId: null }, "3 files · 1 assignment"],
  ])("a folder row sums up its course", (shown, text) => {
    expect(folderSummary(shown)).toBe(text);
  });

  it("a folder path may break only after a separator, and still reads as the path itself", async () => {
    app = await open();
    const row = await screen.findByRole("button", { name: /^\/h\/Chemistry/ });
    const path = row.querySelector(".folder-path") as HTMLElement;
    expect(path.textContent).toBe("/h/Chemistry");
    const breaks = [...path.childNodes].map((node) => (node.nodeName === "WBR" ? "|" : node.textContent)).join("");
    expect(breaks).toBe("/|h/|Chemistry");
  });

  it("a folder row opens its course", async () => {
    app = await open();
    await userEvent.click(await screen.findByRole("button", { name: /^\/h\/Chemistry/ }));
    expect(app.store.getSnapshot().route).toEqual({ name: "course", courseId: 2 });
  });

  it("rescans a course, reads the list again and says how many files it found", async () => {
    let finish!: (value: Course) => void;
    app = await open({ rescan_course: { run: () => new Promise<Course>((resolve) => (finish = resolve)) } });
    const button = await screen.findByRole("button", { name: "Rescan Biology" });
    await userEvent.click(button);
    expect(button).toHaveAttribute("aria-busy", "true");
    expect(screen.getByRole("button", { name: "Rescan Chemistry" })).not.toHaveAttribute("aria-busy");
    const listed = app.shell.argsOf("list_courses").length;
    app.shell.script("list_courses", { result: [{ ...biology, fileCount: 5 }, chemistry] });
    finish({ ...biology, fileCount: 5 });
    expect(await toast()).toHaveTextContent("Rescanned Biology · 5 files");
    expect(app.shell.argsOf("rescan_course")).toEqual([{ courseId: 1 }]);
    expect(app.shell.argsOf("list_courses")).toHaveLength(listed + 1);
    expect(screen.getByRole("button", { name: /^\/h\/Biology/ })).toHaveTextContent("5 files");
    expect(button).not.toHaveAttribute("aria-busy");
  });

  it("a failing rescan says why in a toast and clears the mark", async () => {
    app = await open({ rescan_course: { error: "The course folder has moved or been deleted." } });
    await userEvent.click(await screen.findByRole("button", { name: "Rescan Chemistry" }));
    expect(await failureToast()).toHaveTextContent("The course folder has moved or been deleted.");
    expect(screen.getByRole("button", { name: "Rescan Chemistry" })).not.toHaveAttribute("aria-busy");
  });

  it("the mark follows the latest rescan started", async () => {
    const finishes: Array<() => void> = [];
    app = await open({
      rescan_course: {
        run: (args) =>
          new Promise((resolve) =>
            finishes.push(() => resolve((args as { courseId: number }).courseId === 1 ? biology : chemistry)),
          ),
      },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Rescan Biology" }));
    await userEvent.click(screen.getByRole("button", { name: "Rescan Chemistry" }));
    expect(screen.getByRole("button", { name: "Rescan Biology" })).not.toHaveAttribute("aria-busy");
    expect(screen.getByRole("button", { name: "Rescan Chemistry" })).toHaveAttribute("aria-busy", "true");
    finishes[0]();
    expect(await toast()).toHaveTextContent("Rescanned Biology");
    expect(screen.getByRole("button", { name: "Rescan Chemistry" })).toHaveAttribute("aria-busy", "true");
  });

  it("Remove asks first; Keep course closes without a command", async () => {
    app = await open({ remove_course: { result: null } });
    await userEvent.click(await screen.findByRole("button", { name: "Remove Biology" }));
    const dialog = screen.getByRole("dialog", { name: "Remove Biology?" });
    expect(dialog).toHaveTextContent(
      "It disappears from the app along with anything the app saved about it. Your folder and files aren't touched.",
    );
    expect(within(dialog).getByRole("button", { name: "Keep course" })).toHaveFocus();
    await userEvent.click(within(dialog).getByRole("button", { name: "Keep course" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(app.shell.argsOf("remove_course")).toEqual([]);
  });

  it("the confirmation is modal: Tab stays inside, Escape keeps the course, and the focus goes back to Remove", async () => {
    app = await open({ remove_course: { result: null } });
    const remove = await screen.findByRole("button", { name: "Remove Biology" });
    await userEvent.click(remove);
    const dialog = screen.getByRole("dialog", { name: "Remove Biology?" });
    for (let i = 0; i < 6; i++) {
      await userEvent.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(app.store.getSnapshot().route).toEqual({ name: "library" });
    await waitFor(() => expect(remove).toHaveFocus());
    expect(app.shell.argsOf("remove_course")).toEqual([]);
  });

  it("Remove course removes it, reads the list again and says its folder is untouched", async () => {
    app = await open({ remove_course: { result: null } });
    await userEvent.click(await screen.findByRole("button", { name: "Remove Biology" }));
    app.shell.script("list_courses", { result: [chemistry] });
    await userEvent.click(screen.getByRole("button", { name: "Remove course" }));
    expect(await toast()).toHaveTextContent("Removed Biology. Its folder is untouched.");
    expect(app.shell.argsOf("remove_course")).toEqual([{ courseId: 1 }]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(
      within(folders())
        .getAllByRole("heading", { level: 3 })
        .map((h) => h.textContent),
    ).toEqual(["Chemistry"]);
  });

  it("a failing removal says why in a toast and keeps the confirmation open", async () => {
    app = await open({ remove_course: { error: "database is locked" } });
    await userEvent.click(await screen.findByRole("button", { name: "Remove Chemistry" }));
    await userEvent.click(screen.getByRole("button", { name: "Remove course" }));
    expect(await failureToast()).toHaveTextContent("database is locked");
    const dialog = screen.getByRole("dialog", { name: "Remove Chemistry?" });
    expect(within(dialog).getByRole("button", { name: "Remove course" })).toBeEnabled();
    expect(within(folders()).getAllByRole("heading", { level: 3 })).toHaveLength(2);
  });

  it("removing the last course leaves the framed screens for first start", async () => {
    app = await open({ remove_course: { result: null } }, [biology]);
    await userEvent.click(await screen.findByRole("button", { name: "Remove Biology" }));
    app.shell.script("list_courses", { result: [] });
    await userEvent.click(screen.getByRole("button", { name: "Remove course" }));
    await waitFor(() => expect(screen.queryByRole("navigation")).toBeNull());
    expect(document.querySelector(".app")).toHaveClass("bare");
    expect(screen.queryByRole("heading", { name: "Library" })).toBeNull();
  });

  it("Add a course folder picks a folder, imports it and opens the new course's Home", async () => {
    const physics = course(3, "Physics");
    app = await open({
      "shell.dialog.open": { result: "/h/Physics" },
      import_course: { result: { course: physics, truncated: false } },
    });
    app.shell.script("list_courses", { result: [biology, chemistry, physics] });
    await userEvent.click(await screen.findByRole("button", { name: "Add a course folder" }));
    expect(await toast()).toHaveTextContent("Added Physics · 3 files");
    expect(app.shell.argsOf("shell.dialog.open")).toEqual([{ title: "Choose a course folder", directory: true }]);
    expect(app.shell.argsOf("import_course")).toEqual([{ folder: "/h/Physics" }]);
    expect(app.store.getSnapshot().route).toEqual({ name: "home", courseId: 3 });
  });

  it("a failing import is shown under the strip, and the button waits while importing", async () => {
    let fail!: (reason: unknown) => void;
    app = await open({
      "shell.dialog.open": { result: "/h/Empty" },
      import_course: { run: () => new Promise((_, reject) => (fail = reject)) },
    });
    const add = await screen.findByRole("button", { name: "Add a course folder" });
    await userEvent.click(add);
    await waitFor(() => expect(add).toHaveAttribute("aria-busy", "true"));
    fail("That folder is empty. Pick the folder your course files live in.");
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "That folder is empty. Pick the folder your course files live in.",
    );
    expect(add).not.toHaveAttribute("aria-busy");
    expect(app.store.getSnapshot().route).toEqual({ name: "library" });
  });
});
