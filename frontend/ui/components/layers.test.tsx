import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { BackButton, Button, Dialog, Takeover, TakeoverHeader, TextField, useLayer, usePanel } from ".";

/** A screen behind the open thing: a back button, a control outside, and the opener. */
function Behind({ children, onBack }: { children: (close: () => void) => ReactNode; onBack: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <BackButton label="Study" onClick={onBack} />
      <button type="button">Outside</button>
      <button type="button" onClick={() => setOpen(true)}>
        Open it
      </button>
      {open && children(() => setOpen(false))}
    </>
  );
}

const dialogKinds: Array<[string, (close: () => void) => ReactNode]> = [
  [
    "a dialog",
    (close) => (
      <Dialog
        title="Edit Lab 2"
        onClose={close}
        actions={
          <>
            <Button onClick={close}>Cancel</Button>
            <Button variant="primary">Save</Button>
          </>
        }
      >
        <TextField aria-label="Name" />
      </Dialog>
    ),
  ],
  [
    "a takeover",
    (close) => (
      <Takeover label="Add an assignment" onEscape={close}>
        <TakeoverHeader kicker="New assignment" onClose={close} />
        <TextField aria-label="Name" />
        <Button variant="primary">Continue</Button>
      </Takeover>
    ),
  ],
];

describe("modal dialogs and takeovers", () => {
  it.each(dialogKinds)(
    "%s keeps Tab inside, closes on Escape and gives the focus back to its opener",
    async (_, draw) => {
      const back = vi.fn();
      render(<Behind onBack={back}>{draw}</Behind>);
      const opener = screen.getByRole("button", { name: "Open it" });
      await userEvent.click(opener);
      const modal = screen.getByRole("dialog");
      await waitFor(() => expect(modal).toContainElement(document.activeElement as HTMLElement));
      for (let i = 0; i < 8; i++) {
        await userEvent.tab();
        expect(modal).toContainElement(document.activeElement as HTMLElement);
      }
      for (let i = 0; i < 8; i++) {
        await userEvent.tab({ shift: true });
        expect(modal).toContainElement(document.activeElement as HTMLElement);
      }
      await userEvent.click(screen.getByRole("textbox", { name: "Name" }));
      await userEvent.keyboard("{Escape}");
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(back).not.toHaveBeenCalled();
      await waitFor(() => expect(opener).toHaveFocus());
      // With nothing open, Escape leaves the screen.
      await userEvent.keyboard("{Escape}");
      expect(back).toHaveBeenCalledOnce();
    },
  );

  it("Shift+Tab as the window sends it (the key unidentified, on the Tab key) wraps to the last control", async () => {
    render(<Behind onBack={vi.fn()}>{dialogKinds[0][1]}</Behind>);
    await userEvent.click(screen.getByRole("button", { name: "Open it" }));
    const name = screen.getByRole("textbox", { name: "Name" });
    await waitFor(() => expect(name).toHaveFocus());
    fireEvent.keyDown(name, { key: "Unidentified", code: "Tab", shiftKey: true });
    expect(screen.getByRole("button", { name: "Save" })).toHaveFocus();
  });

  it("a dialog that cannot be left now takes Escape and stays", async () => {
    render(
      <Dialog title="Removing…" onClose={null}>
        <Button>Keep</Button>
      </Dialog>,
    );
    await userEvent.keyboard("{Escape}");
    expect(screen.getByRole("dialog", { name: "Removing…" })).toBeInTheDocument();
  });

  it("a dialog whose opener is gone gives the focus to the screen's heading", async () => {
    function Screen() {
      const [open, setOpen] = useState(false);
      return (
        <div className="win">
          <div className="app">
            <h1>Library</h1>
            {!open && (
              <button type="button" onClick={() => setOpen(true)}>
                Remove Biology
              </button>
            )}
            {open && (
              <Dialog title="Remove Biology?" onClose={() => setOpen(false)}>
                <Button onClick={() => setOpen(false)}>Keep course</Button>
              </Dialog>
            )}
          </div>
        </div>
      );
    }
    render(<Screen />);
    await userEvent.click(screen.getByRole("button", { name: "Remove Biology" }));
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.getByRole("heading", { name: "Library" })).toHaveFocus());
  });
});

const typedKinds: Array<[string, (close: () => void) => ReactNode]> = [
  ["a dialog", (close) => <TypedDialog close={close} />],
  ["a takeover", (close) => <TypedTakeover close={close} />],
];

function TypedDialog({ close }: { close: () => void }) {
  const [text, setText] = useState("");
  return (
    <Dialog title="Rename" onClose={close}>
      <TextField aria-label="Typed" value={text} onChange={(event) => setText(event.target.value)} />
    </Dialog>
  );
}

function TypedTakeover({ close }: { close: () => void }) {
  const [text, setText] = useState("");
  return (
    <Takeover label="Add an assignment" onEscape={close}>
      <TextField aria-label="Typed" value={text} onChange={(event) => setText(event.target.value)} />
    </Takeover>
  );
}

describe("an open dialog's listeners", () => {
  it.each(typedKinds)("%s keeps its key and focus listeners while the student types", async (_, draw) => {
    render(<Behind onBack={() => {}}>{draw}</Behind>);
    await userEvent.click(screen.getByRole("button", { name: "Open it" }));
    await userEvent.click(screen.getByRole("textbox", { name: "Typed" }));
    const added = vi.spyOn(window, "addEventListener");
    const removed = vi.spyOn(window, "removeEventListener");
    try {
      await userEvent.keyboard("abc");
      expect(screen.getByRole("textbox", { name: "Typed" })).toHaveValue("abc");
      const keyListeners = (spy: typeof added) => spy.mock.calls.filter(([type]) => type === "keydown");
      expect(keyListeners(added)).toEqual([]);
      expect(keyListeners(removed)).toEqual([]);
    } finally {
      added.mockRestore();
      removed.mockRestore();
    }
  });
});

describe("Escape closes the innermost open thing", () => {
  it("a dialog over a panel over a tip: one Escape each, then the screen goes back", async () => {
    const closed: string[] = [];
    const back = vi.fn();
    function Layer({ kind, name }: { kind: "tip" | "panel"; name: string }) {
      useLayer(kind, () => closed.push(name));
      return null;
    }
    function Panel() {
      const [open, setOpen] = useState(true);
      return open ? (
        <OpenPanel
          onClose={() => {
            closed.push("panel");
            setOpen(false);
          }}
        />
      ) : null;
    }
    function OpenPanel({ onClose }: { onClose: () => void }) {
      return <aside ref={usePanel<HTMLElement>(onClose)} aria-label="Maths tools" />;
    }
    function Screen() {
      const [dialog, setDialog] = useState(true);
      const [tip, setTip] = useState(true);
      return (
        <>
          <BackButton label="Study" onClick={back} />
          {tip && <Layer kind="tip" name="tip" />}
          <button type="button" onClick={() => setTip(false)}>
            Tip done
          </button>
          <Panel />
          {dialog && (
            <Dialog
              title="Sure?"
              onClose={() => {
                closed.push("dialog");
                setDialog(false);
              }}
            />
          )}
        </>
      );
    }
    render(<Screen />);
    await userEvent.keyboard("{Escape}");
    expect(closed).toEqual(["dialog"]);
    await userEvent.keyboard("{Escape}");
    expect(closed).toEqual(["dialog", "panel"]);
    await userEvent.keyboard("{Escape}");
    expect(closed).toEqual(["dialog", "panel", "tip"]);
    expect(back).not.toHaveBeenCalled();
    act(() => screen.getByRole("button", { name: "Tip done" }).click());
    act(() => (document.activeElement as HTMLElement).blur());
    await userEvent.keyboard("{Escape}");
    expect(back).toHaveBeenCalledOnce();
  });

  it("a field that handles Escape itself has the first say", async () => {
    const closed = vi.fn();
    function Field() {
      useLayer("panel", closed);
      return (
        <input
          aria-label="Calculation"
          onKeyDown={(event) => {
            if (event.key === "Escape") event.preventDefault();
          }}
        />
      );
    }
    render(<Field />);
    await userEvent.click(screen.getByRole("textbox", { name: "Calculation" }));
    await userEvent.keyboard("{Escape}");
    expect(closed).not.toHaveBeenCalled();
  });

  it("a panel takes the focus when it opens and gives it back when it closes", async () => {
    function Host() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(!open)}>
            Math
          </button>
          {open && <ToolPanel onClose={() => setOpen(false)} />}
        </>
      );
    }
    function ToolPanel({ onClose }: { onClose: () => void }) {
      const box = usePanel<HTMLElement>(onClose);
      return (
        <aside ref={box} aria-label="Maths tools">
          <button type="button">Working</button>
          <input aria-label="Line 1" />
        </aside>
      );
    }
    render(<Host />);
    const chip = screen.getByRole("button", { name: "Math" });
    await userEvent.click(chip);
    await waitFor(() => expect(screen.getByRole("textbox", { name: "Line 1" })).toHaveFocus());
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("complementary", { name: "Maths tools" })).toBeNull();
    await waitFor(() => expect(chip).toHaveFocus());
  });
});
