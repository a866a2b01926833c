import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getPrefs, setPrefs } from "../../../state";
import { startTransition, useState, type ReactElement } from "react";
import { flushSync } from "react-dom";
import { Dialog, usePanel, useShortcut } from "../../../ui";
import { arrowFrom, loopAround, placeNote, type Rect } from "./tip_geometry";
import { CoachMarks } from ".";
import { TIP_DELAY_MS, TIP_WAIT_MS } from "./CoachMarks";
import { TipBoundary } from "./TipBoundary";

const window_ = { width: 1024, height: 680 };
const note = { width: 300, height: 120 };
const rect = (left: number, top: number, width: number, height: number): Rect => ({ left, top, width, height });

describe("placing the note", () => {
  it.each<[string, Rect, Rect[], { left: number; top: number }]>([
    ["to the right when there is room", rect(100, 300, 120, 40), [], { left: 274, top: 260 }],
    ["to the left of a target at the right edge", rect(880, 300, 120, 40), [], { left: 526, top: 260 }],
    ["below a wide target", rect(16, 300, 990, 40), [], { left: 361, top: 390 }],
    [
      "on the left when the right side is taken by a button",
      rect(500, 300, 80, 40),
      [rect(620, 200, 360, 300)],
      { left: 146, top: 260 },
    ],
  ])("goes %s", (_, target, obstacles, expected) => {
    expect(placeNote(target, note, window_, obstacles)).toMatchObject(expected);
  });

  it("never covers a control it does not point at: beside the target when there is room, else in a free corner", () => {
    const target = rect(400, 300, 120, 40);
    // A question field across the window below the target: the note goes above.
    const question = rect(0, 360, 1024, 120);
    expect(placeNote(target, note, window_, [], [question])).toMatchObject({ left: 310, top: 130 });
    // Controls everywhere around the target: a corner that covers none.
    expect(placeNote(target, note, window_, [], [rect(0, 165, 1024, 515)])).toMatchObject({ left: 16, top: 40 });
  });

  it("stays inside the window and never above 40 px from the top", () => {
    for (const target of [rect(960, 2, 60, 30), rect(0, 640, 40, 40), rect(980, 650, 44, 30), rect(300, 0, 400, 20)]) {
      const place = placeNote(target, note, window_, []);
      expect(place.left).toBeGreaterThanOrEqual(16);
      expect(place.left + place.width).toBeLessThanOrEqual(window_.width - 16);
      expect(place.top).toBeGreaterThanOrEqual(40);
      expect(place.top + place.height).toBeLessThanOrEqual(window_.height - 16);
    }
  });
});

describe("the loop and the arrow", () => {
  it("loops around the grown target, squeezed to stay 6 px inside the window near its edge", () => {
    expect(loopAround(rect(100, 100, 80, 40), window_)).toMatchObject({ cx: 140, cy: 120, a: 54, b: 30 });
    expect(loopAround(rect(1000, 660, 20, 16), window_)).toMatchObject({ cx: 1010, cy: 668, a: 8, b: 6 });
    const path = loopAround(rect(100, 100, 80, 40), window_).path;
    expect(path).toMatch(/^M\d+\.\d \d+\.\d( L\d+\.\d \d+\.\d)+$/);
    // From t = −0.3 to 2π + 0.25 in steps of 0.05.
    expect(path.split("L")).toHaveLength(137);
  });

  it("draws an arrow only when it is longer than 24 px", () => {
    const loop = loopAround(rect(100, 100, 80, 40), window_);
    expect(arrowFrom(rect(300, 200, 300, 120), loop)).toMatch(/^M\S+ \S+ Q\S+ \S+ \S+ \S+ M\S+ \S+ L\S+ \S+ L\S+ \S+$/);
    // A note 40 px beside the grown target starts its arrow 20 px from the loop's end: too short.
    expect(arrowFrom(rect(234, 60, 300, 120), loop)).toBeNull();
    expect(arrowFrom(rect(0, 0, 400, 400), loop)).toBeNull();
  });
});

describe("CoachMarks", () => {
  beforeEach(() => setPrefs({ tipsSeen: [] }));
  afterEach(() => setPrefs({ tipsSeen: [] }));

  /** A target of the given size; jsdom lays nothing out, so each element says where it is. */
  function Target({
    tip,
    size = [80, 36],
    disabled = false,
  }: {
    tip: string;
    size?: [number, number];
    disabled?: boolean;
  }) {
    return (
      <button
        type="button"
        data-tip={tip}
        disabled={disabled}
        ref={(element) => {
          if (element) element.getBoundingClientRect = () => new DOMRect(200, 200, size[0], size[1]);
        }}
      >
        {tip}
      </button>
    );
  }
  // The tips arrive 700 ms after the screen: on a loaded machine, well after the default second.
  const note = () => screen.findByRole("note", {}, { timeout: 15_000 });
  /** The Files tip's note, pointing at a button drawn at `left`, 200 px down; `moveTo` moves the button. */
  async function filesTipNear(left: number): Promise<{ shown: HTMLElement; moveTo: (left: number) => void }> {
    let at = left;
    render(
      <>
        <button
          type="button"
          data-tip="files"
          ref={(element) => {
            if (element) element.getBoundingClientRect = () => new DOMRect(at, 200, 80, 36);
          }}
        >
          files
        </button>
        <CoachMarks screen="assignment" />
      </>,
    );
    return { shown: await note(), moveTo: (place) => (at = place) };
  }

  it("shows the unseen tips whose targets are on screen, one at a time, counting them, and remembers each", async () => {
    setPrefs({ tipsSeen: ["home.go", "home.add"] });
    render(
      <>
        <Target tip="go" />
        <Target tip="dots" />
        <Target tip="flip" />
        <Target tip="add" />
        <CoachMarks screen="home" />
      </>,
    );
    expect(await note()).toHaveTextContent("Your plan. Hover a dot to see the step.");
    expect(screen.getByText("1 of 2")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Got it" })).toHaveFocus();
    expect(screen.getByRole("button", { name: "Skip tips" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Got it" }));
    expect(await note()).toHaveTextContent("Flip to your other assignments. Or press ← →");
    expect(screen.getByText("2 of 2")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Skip tips" })).toBeNull();
    expect(getPrefs().tipsSeen).toEqual(["home.go", "home.add", "home.dots"]);
    await userEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByRole("note")).toBeNull();
    expect(getPrefs().tipsSeen).toEqual(["home.go", "home.add", "home.dots", "home.flip"]);
  });

  it("waits for a target that arrives with the screen's own loads, and shows its tip in its place", async () => {
    vi.useFakeTimers();
    try {
      const view = render(
        <>
          <Target tip="flip" />
          <CoachMarks screen="home" />
        </>,
      );
      act(() => {
        vi.advanceTimersByTime(TIP_DELAY_MS);
      });
      expect(screen.queryByRole("note")).toBeNull();
      view.rerender(
        <>
          <Target tip="go" />
          <Target tip="flip" />
          <CoachMarks screen="home" />
        </>,
      );
      await act(async () => {
        vi.advanceTimersByTime(TIP_WAIT_MS + TIP_DELAY_MS);
      });
      expect(screen.getByRole("note")).toHaveTextContent("Pick up right where you left off.");
      expect(screen.getByText("1 of 2")).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["missing", null],
    ["disabled", <Target key="f" tip="flip" disabled />],
    ["of no size", <Target key="f" tip="flip" size={[0, 36]} />],
  ])("leaves out a target that is %s, without marking it seen", async (_, flip) => {
    render(
      <>
        <Target tip="go" />
        {flip}
        <CoachMarks screen="home" />
      </>,
    );
    expect(await note()).toHaveTextContent("Pick up right where you left off.");
    expect(screen.getByText("1 of 1")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(getPrefs().tipsSeen).toEqual(["home.go"]);
  });

  it.each([
    ["Skip tips", () => userEvent.click(screen.getByRole("button", { name: "Skip tips" }))],
    ["Escape", () => userEvent.keyboard("{Escape}")],
  ])("%s marks every tip left as seen and ends the tips", async (_, dismiss) => {
    setPrefs({ tipsSeen: ["home.go"] });
    render(
      <>
        <Target tip="go" />
        <Target tip="dots" />
        <Target tip="add" />
        <CoachMarks screen="home" />
      </>,
    );
    await note();
    await dismiss();
    await waitFor(() => expect(screen.queryByRole("note")).toBeNull());
    expect(getPrefs().tipsSeen).toEqual(["home.go", "home.dots", "home.add"]);
  });

  it("takes Escape before the window's other key handlers, and only while a tip is shown", async () => {
    const pressed: string[] = [];
    function Screen() {
      useShortcut((event) => {
        pressed.push(event.key);
        return true;
      });
      return <Target tip="ask" />;
    }
    render(
      <>
        <Screen />
        <CoachMarks screen="session" />
      </>,
    );
    fireEvent.keyDown(window, { key: "Escape" });
    expect(pressed).toEqual(["Escape"]);
    await note();
    act(() => (document.activeElement as HTMLElement).blur());
    fireEvent.keyDown(window, { key: "Escape" });
    expect(pressed).toEqual(["Escape"]);
    expect(screen.queryByRole("note")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(pressed).toEqual(["Escape", "Escape"]);
  });

  it("never takes the focus from a field being typed in: the rest of the sentence goes on, and the note is reached by Tab", async () => {
    render(
      <>
        <textarea
          aria-label="Your message"
          data-tip="ask"
          ref={(element) => {
            if (element) element.getBoundingClientRect = () => new DOMRect(200, 500, 400, 40);
          }}
        />
        <CoachMarks screen="session" />
      </>,
    );
    const field = screen.getByRole("textbox", { name: "Your message" });
    await userEvent.click(field);
    await userEvent.keyboard("wh");
    await note();
    await userEvent.keyboard("y does the potato");
    expect(field).toHaveValue("why does the potato");
    expect(field).toHaveFocus();
    expect(screen.getByRole("note")).toHaveTextContent("Stuck? Ask here");
    expect(getPrefs().tipsSeen).toEqual([]);
    await userEvent.tab();
    expect(screen.getByRole("button", { name: "Done" })).toHaveFocus();
  });

  it("after Done on the last tip, the focus goes back to where it was", async () => {
    render(
      <>
        <h1 tabIndex={-1}>Your assignments</h1>
        <Target tip="add" />
        <CoachMarks screen="home" />
      </>,
    );
    const heading = screen.getByRole("heading", { name: "Your assignments" });
    act(() => heading.focus());
    await note();
    expect(screen.getByRole("button", { name: "Done" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("note")).toBeNull();
    await waitFor(() => expect(heading).toHaveFocus());
  });

  function MathsTools({ onClose }: { onClose: () => void }) {
    return (
      <aside ref={usePanel<HTMLElement>(onClose)} aria-label="Maths tools">
        <button type="button">7</button>
      </aside>
    );
  }
  it.each<[string, (close: () => void) => ReactElement]>([
    ["a dialog", (close) => <Dialog title="Add an assignment" onClose={close} />],
    ["the maths panel", (close) => <MathsTools onClose={close} />],
  ])("waits while %s is open, which keeps its Escape, and shows once it closes", (_, cover) => {
    function Screen() {
      const [open, setOpen] = useState(true);
      return (
        <>
          <Target tip="add" />
          {open && cover(() => setOpen(false))}
          <CoachMarks screen="home" />
        </>
      );
    }
    vi.useFakeTimers();
    try {
      render(<Screen />);
      act(() => {
        vi.advanceTimersByTime(5000);
      });
      expect(screen.queryByRole("note")).toBeNull();
      fireEvent.keyDown(window, { key: "Escape" });
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(screen.queryByRole("complementary", { name: "Maths tools" })).toBeNull();
      // The other Home tips' targets never come, so the tips wait their longest first.
      act(() => {
        vi.advanceTimersByTime(TIP_WAIT_MS + TIP_DELAY_MS);
      });
      expect(screen.getByRole("note")).toHaveTextContent("Add an assignment, or just drop files anywhere.");
      expect(getPrefs().tipsSeen).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("steps aside while the maths tools are opened over a shown tip, and comes back where it was", async () => {
    function Screen() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <Target tip="ask" />
          <button type="button" onClick={() => setOpen(true)}>
            Math
          </button>
          {open && <MathsTools onClose={() => setOpen(false)} />}
          <CoachMarks screen="session" />
        </>
      );
    }
    render(<Screen />);
    expect(await note()).toHaveTextContent("Stuck? Ask here");
    await userEvent.click(screen.getByRole("button", { name: "Math" }));
    expect(screen.queryByRole("note")).toBeNull();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("complementary", { name: "Maths tools" })).toBeNull();
    expect(await note()).toHaveTextContent("Stuck? Ask here");
    expect(screen.getByText("1 of 1")).toBeInTheDocument();
    expect(getPrefs().tipsSeen).toEqual([]);
  });

  it("a resize that leaves the target where it is still places the note again, inside the window", async () => {
    const { shown } = await filesTipNear(600);
    shown.getBoundingClientRect = () => new DOMRect(0, 0, 300, 120);
    const width = window.innerWidth;
    act(() => {
      window.innerWidth = 700;
      window.dispatchEvent(new Event("resize"));
    });
    try {
      await waitFor(() => expect(parseFloat(screen.getByRole("note").style.left)).toBeLessThanOrEqual(700 - 16 - 300), {
        timeout: 15_000,
      });
    } finally {
      window.innerWidth = width;
    }
  });

  it("places the note in one pass by its own size, not the size it is squeezed to where it stood", async () => {
    const { shown } = await filesTipNear(600);
    // As in a browser: a note narrows to the room left of it before the window's edge.
    const drawnWidth = () => Math.min(300, window.innerWidth - (parseFloat(shown.style.left) || 0));
    shown.getBoundingClientRect = () => new DOMRect(parseFloat(shown.style.left) || 0, 0, drawnWidth(), 120);
    const width = window.innerWidth;
    act(() => {
      window.innerWidth = 1024;
      window.dispatchEvent(new Event("resize"));
    });
    try {
      act(() => {
        window.innerWidth = 700;
        window.dispatchEvent(new Event("resize"));
      });
      await waitFor(() => expect(parseFloat(shown.style.left)).toBeLessThanOrEqual(700 - 16 - 300), {
        timeout: 15_000,
      });
      expect(drawnWidth()).toBe(300);
    } finally {
      window.innerWidth = width;
    }
  });

  it("follows the window: a resize places the note again", async () => {
    const { shown, moveTo } = await filesTipNear(200);
    const before = shown.style.left;
    moveTo(20);
    act(() => {
      window.dispatchEvent(new Event("resize"));
    });
    await waitFor(() => expect(screen.getByRole("note").style.left).not.toBe(before), { timeout: 15_000 });
  });

  it("settles in one pass when a move is measured while an earlier measurement still waits its turn", async () => {
    const { shown, moveTo } = await filesTipNear(200);
    const before = shown.style.left;
    moveTo(20);
    // A measurement of low priority is held back while an urgent one is drawn: drawing the urgent
    // one again and again must not measure again, or each pass places the note anew.
    act(() => {
      startTransition(() => {
        window.dispatchEvent(new Event("resize"));
      });
      flushSync(() => {
        window.dispatchEvent(new Event("resize"));
      });
    });
    await waitFor(() => expect(screen.getByRole("note").style.left).not.toBe(before), { timeout: 15_000 });
  });
});

describe("a tip that fails to draw", () => {
  it("is left out, and the screen under it stays", () => {
    const Broken = () => {
      throw new Error("cannot place the note");
    };
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      render(
        <>
          <button type="button">Send</button>
          <TipBoundary>
            <Broken />
          </TipBoundary>
        </>,
      );
      expect(screen.getByRole("button", { name: "Send" })).toBeInTheDocument();
      expect(screen.queryByRole("note")).toBeNull();
    } finally {
      quiet.mockRestore();
    }
  });
});
