import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import {
  BackButton,
  Block,
  Button,
  Chip,
  Dialog,
  EmptyState,
  ErrorBoundary,
  Icon,
  Pill,
  SegmentedControl,
  SelectField,
  TextField,
  Toast,
  dialogOpen,
  isTyping,
  useShortcut,
} from ".";
import { icons } from "../art/icons";
import { doodleLibrary } from "../art/doodles";

describe("components", () => {
  it("a button cannot be pressed and shows its dots while loading, and passes attributes through", async () => {
    const click = vi.fn();
    const { rerender } = render(
      <Button variant="primary" icon="plus" onClick={click} data-x="1">
        Add
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Add" });
    expect(button.className).toBe("btn primary");
    expect(button.dataset.x).toBe("1");
    await userEvent.click(button);
    expect(click).toHaveBeenCalledOnce();
    rerender(
      <Button loading onClick={click}>
        Add
      </Button>,
    );
    // Still focusable, so the focus stays on it while it waits, but it does nothing.
    const waiting = screen.getByRole("button", { name: "Add" });
    expect(waiting).toHaveAttribute("aria-disabled", "true");
    fireEvent.click(waiting);
    expect(click).toHaveBeenCalledOnce();
    expect(document.querySelector(".chalk-dots")).not.toBeNull();
  });

  it("chips say whether they are selected; pills are buttons only with an action", () => {
    render(
      <>
        <Chip selected>Writing</Chip>
        <Chip disabled>Coding</Chip>
        <Pill tone="due">Due today</Pill>
        <Pill tone="ok" onClick={() => {}}>
          Done
        </Pill>
      </>,
    );
    expect(screen.getByRole("button", { name: "Writing", pressed: true }).className).toBe("chip is-selected");
    expect(screen.getByRole("button", { name: "Coding" }).className).toBe("chip is-disabled");
    expect(screen.queryByRole("button", { name: "Due today" })).toBeNull();
    expect(screen.getByText("Due today").className).toBe("pill due");
    expect(screen.getByRole("button", { name: "Done" }).className).toBe("pill ok");
  });

  it("a segmented control marks the current option and reports the chosen one", async () => {
    function Look() {
      const [value, setValue] = useState<"off" | "simple">("off");
      return (
        <SegmentedControl
          label="Doodles"
          value={value}
          options={[
            ["off", "Off"],
            ["simple", "Simple"],
          ]}
          onChange={setValue}
        />
      );
    }
    render(<Look />);
    await userEvent.click(screen.getByRole("button", { name: "Simple" }));
    expect(screen.getByRole("button", { name: "Simple", pressed: true }).className).toBe("on");
    expect(screen.getByRole("group", { name: "Doodles" })).toBeInTheDocument();
  });

  it("a text field shows its error and is described by it; a select reports the chosen value", async () => {
    const chosen = vi.fn();
    render(
      <>
        <TextField aria-label="E-mail" icon="chat" error="That doesn't look like an e-mail address." />
        <SelectField
          aria-label="Kind"
          value="quiz"
          options={[
            ["quiz", "Quiz"],
            ["exam", "Exam"],
          ]}
          onChange={chosen}
        />
      </>,
    );
    const field = screen.getByRole("textbox", { name: "E-mail" });
    expect(field).toHaveAccessibleDescription("That doesn't look like an e-mail address.");
    expect(field.closest("label")!.className).toBe("field is-error");
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Kind" }), "exam");
    expect(chosen).toHaveBeenCalledWith("exam");
  });

  it("a block has its kicker and a text aside as a caption; an empty state its note and action", () => {
    render(
      <>
        <Block kicker="Deadlines" aside="2 this week">
          x
        </Block>
        <EmptyState title="Nothing due" action={<Button>Add</Button>}>
          All caught up.
        </EmptyState>
      </>,
    );
    expect(screen.getByRole("heading", { name: "Deadlines" }).className).toBe("kicker");
    expect(screen.getByText("2 this week").className).toBe("caption");
    expect(screen.getByText("Nothing due").className).toBe("board-note");
  });

  it("a dialog is a labelled modal in the body; a toast is a status", () => {
    render(
      <>
        <Dialog title="Remove Biology?" actions={<Button>Remove</Button>} onClose={null}>
          Its files stay on disk.
        </Dialog>
        <Toast text="Added Biology · 3 files" />
      </>,
    );
    const dialog = screen.getByRole("dialog", { name: "Remove Biology?" });
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(dialog.parentElement).toBe(document.body);
    expect(dialogOpen()).toBe(true);
    expect(screen.getByRole("status")).toHaveTextContent("Added Biology · 3 files");
  });

  it("the back button goes back on click, Escape, Alt+Left and the mouse's back button, but not while typing or in a dialog", async () => {
    const back = vi.fn();
    const { rerender } = render(
      <>
        <BackButton label="Study" onClick={back} />
        <input aria-label="Note" />
      </>,
    );
    const button = screen.getByRole("button", { name: /^Study/ });
    expect(button).toHaveAttribute("aria-keyshortcuts", "Escape Alt+ArrowLeft");
    await userEvent.click(button);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    fireEvent.mouseUp(window, { button: 3 });
    expect(back).toHaveBeenCalledTimes(4);
    screen.getByRole("textbox", { name: "Note" }).focus();
    expect(isTyping()).toBe(true);
    fireEvent.keyDown(window, { key: "Escape" });
    rerender(
      <>
        <BackButton label="Study" onClick={back} />
        <Dialog title="Sure?" onClose={null} />
      </>,
    );
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseUp(window, { button: 3 });
    expect(back).toHaveBeenCalledTimes(4);
  });

  it("useShortcut skips presses already handled and marks the ones it handles", () => {
    const seen: string[] = [];
    function Keys() {
      useShortcut((event) => {
        seen.push(event.key);
        return event.key === "n";
      });
      return (
        <div data-keys="own">
          <button>inside</button>
        </div>
      );
    }
    render(<Keys />);
    const handled = new KeyboardEvent("keydown", { key: "n", cancelable: true });
    window.dispatchEvent(handled);
    expect(handled.defaultPrevented).toBe(true);
    const early = new KeyboardEvent("keydown", { key: "m", cancelable: true });
    early.preventDefault();
    window.dispatchEvent(early);
    screen.getByRole("button", { name: "inside" }).focus();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "x" }));
    expect(seen).toEqual(["n"]);
  });

  it("an error boundary shows a short note with a way back instead of a blank window", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const way = vi.fn();
    function Broken({ broken }: { broken: boolean }) {
      if (broken) throw new Error("render fault");
      return <p>fine</p>;
    }
    const { rerender } = render(
      <ErrorBoundary way={{ label: "Back to all assignments", onClick: way }} resetKey="a">
        <Broken broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("alert")).toHaveTextContent("I couldn’t show this part.");
    await userEvent.click(screen.getByRole("button", { name: "Back to all assignments" }));
    expect(way).toHaveBeenCalledOnce();
    rerender(
      <ErrorBoundary way={{ label: "Back", onClick: way }} resetKey="b">
        <Broken broken={false} />
      </ErrorBoundary>,
    );
    expect(screen.getByText("fine")).toBeInTheDocument();
  });

  it("has the 33 icons and 41 doodles; an unknown name draws nothing", () => {
    expect(Object.keys(icons)).toHaveLength(33);
    expect(doodleLibrary.filter((doodle) => doodle.drawing)).toHaveLength(41);
    const { container } = render(
      <>
        <Icon name="nope" />
        <Icon name="home" size="md" />
      </>,
    );
    expect(container.querySelectorAll("svg")).toHaveLength(1);
    expect(container.querySelector("svg")!.getAttribute("class")).toBe("icon");
    expect(container.querySelector("svg")).toHaveAttribute("aria-hidden", "true");
  });
});
