import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../api/fake_shell";
import { blockSchema, type Block, type BlockEvent } from "../contract";
import { sampleBlocks } from "../contract/sample_blocks";
import { BoardColumn, photoActionContext, Plot } from ".";

vi.mock("./mermaid_runtime", () => ({ drawMermaid: vi.fn(), prepareMermaid: vi.fn() }));
const { drawMermaid, prepareMermaid } = vi.mocked(await import("./mermaid_runtime"));

afterEach(() => {
  cleanup();
  drawMermaid.mockReset();
  prepareMermaid.mockReset();
});

function board(blocks: unknown) {
  const events: BlockEvent[] = [];
  const view = render(<BoardColumn blocks={blocks} onEvent={(event) => events.push(event)} />);
  return { events, view };
}
const section = (type: string) => document.querySelector(`section.is-${type}`) as HTMLElement;
const click = (name: string | RegExp) => userEvent.click(screen.getByRole("button", { name }));

describe("every block type", () => {
  it.each<[Block, string, string]>([
    [sampleBlocks.explanation, "On the board", ""],
    [sampleBlocks.math, "Worked through", ""],
    [sampleBlocks.plot, "Sketch", ""],
    [sampleBlocks.svg, "Sketch", ""],
    [sampleBlocks.quiz, "Your turn", "no score, just checking"],
    [{ ...sampleBlocks.quiz, mode: "practice" }, "Practice question", ""],
    [sampleBlocks.flashcard, "Flashcard", ""],
    [sampleBlocks.exercise, "Exercise", "python"],
    [{ ...sampleBlocks.exercise, language: "math" }, "Exercise", "on paper"],
    [sampleBlocks.hint, "Hint", ""],
    [sampleBlocks.source, "Source", ""],
    [sampleBlocks.note, "Note on your work", ""],
  ])("%j is framed with its kicker %s and aside %s", (block, kicker, aside) => {
    board([block]);
    const frame = section(block.type);
    expect(frame.className).toBe(`block arrive board-block is-${block.type}`);
    const head = frame.querySelector(".block-head") as HTMLElement;
    expect(within(head).getByText(kicker)).toBeTruthy();
    expect(head.querySelector(".caption")?.textContent ?? "").toBe(aside);
  });

  it("delays arrivals by 60 ms a place, up to the ninth", () => {
    const blocks = Array.from({ length: 12 }, (_, i) => ({ ...sampleBlocks.explanation, id: `e${i}` }));
    board(blocks);
    const delays = [...document.querySelectorAll<HTMLElement>("section.board-block")].map(
      (s) => s.style.animationDelay,
    );
    expect(delays).toEqual([
      "0ms",
      "60ms",
      "120ms",
      "180ms",
      "240ms",
      "300ms",
      "360ms",
      "420ms",
      "480ms",
      "480ms",
      "480ms",
      "480ms",
    ]);
  });

  it("draws rich text with bold, typeset maths and a plain dollar", () => {
    board([{ ...sampleBlocks.explanation, body: "**Cost** of $x^2$ is \\$5\n\n- one\n- two\n\n$$\\int x$$" }]);
    const prose = section("explanation").querySelector(".rich.board-prose")!;
    expect(prose.querySelector("p strong")?.textContent).toBe("Cost");
    expect(prose.querySelector("p .tex .katex")).toBeTruthy();
    expect(prose.querySelector("p")?.textContent).toContain("is $5");
    expect(prose.querySelectorAll("ul li")).toHaveLength(2);
    expect(prose.querySelector(".tex.tex-display .katex-display")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Slopes" }).className).toBe("board-title");
  });

  it("keeps model-written markup as text outside maths", () => {
    board([{ ...sampleBlocks.explanation, body: '<img src=x onerror="alert(1)"> **<b>hi</b>**' }]);
    expect(document.querySelector("img")).toBeNull();
    expect(section("explanation").textContent).toContain('<img src=x onerror="alert(1)">');
  });

  it("shows a LaTeX error in place without failing the block", () => {
    board([{ ...sampleBlocks.math, steps: [{ latex: "\\frac{" }, { latex: "x" }] }]);
    expect(section("math").querySelectorAll(".math-step")).toHaveLength(2);
    expect(section("math").querySelector(".katex-error")).toBeTruthy();
  });

  it.each([
    "\\href{javascript:alert(1)}{x}",
    "\\url{https://example.org}",
    "\\htmlClass{evil}{x}",
    "\\includegraphics{https://example.org/a.png}",
  ])("typesets %s without links, classes or pictures of its own", (latex) => {
    board([{ ...sampleBlocks.math, steps: [{ latex }] }]);
    const step = section("math").querySelector(".math-step")!;
    expect(step.querySelector("a, img, .evil")).toBeNull();
  });

  it("marks a highlighted step and shows its note", () => {
    board([sampleBlocks.math]);
    const steps = section("math").querySelectorAll(".math-step");
    expect(steps[1].className).toBe("math-step is-highlight");
    expect(steps[0].querySelector(".math-note")?.textContent).toBe("start here");
  });

  it("numbers the starter's lines and keeps an empty one", () => {
    board([sampleBlocks.exercise]);
    const rows = [...section("exercise").querySelectorAll(".exercise-starter li")].map((li) => li.textContent);
    expect(rows).toEqual(["1total = 0", "2 ", "3print(total)"]);
    expect(section("exercise").querySelectorAll(".exercise-checks li")).toHaveLength(2);
    expect(screen.queryByRole("button", { name: /photo/ })).toBeNull();
    expect(section("exercise").textContent).toContain("paste your work into the chat.");
  });

  it("offers the screen's photo action on an exercise on paper", async () => {
    const action = vi.fn();
    render(
      <photoActionContext.Provider value={action}>
        <BoardColumn blocks={[{ ...sampleBlocks.exercise, language: "math" }]} />
      </photoActionContext.Provider>,
    );
    await click("Send a photo of my working");
    expect(action).toHaveBeenCalledOnce();
    expect(section("exercise").textContent).toContain("Work it on paper, then type your answer in the chat");
  });

  it.each([
    [sampleBlocks.note, ["src/main.py · line 12", "This loop stops one early."]],
    [{ ...sampleBlocks.note, line: undefined }, ["src/main.py", "This loop stops one early."]],
  ])("draws a note to fix %#", (block, lines) => {
    board([block]);
    expect([...section("note").querySelectorAll(".note-fix p")].map((p) => p.textContent!.trim())).toEqual(lines);
  });

  it("draws praise as one row", () => {
    board([{ ...sampleBlocks.note, tone: "praise", text: "Clear names." }]);
    expect(section("note").querySelector(".note-praise")?.textContent?.trim()).toBe("src/main.py Clear names.");
  });
});

describe("block events", () => {
  const quiz = (ids: string[]) => ids.map((id) => screen.getByRole("radio", { name: new RegExp(`^${id}`) }));

  it("sends two wrong answers, then reveals the answer and the explanation", async () => {
    const { events } = board([sampleBlocks.quiz]);
    const [a, , c] = quiz(["A", "B", "C"]);
    expect(screen.getByRole("button", { name: "Check" }).hasAttribute("disabled")).toBe(true);
    await userEvent.click(a);
    expect(a.className).toBe("quiz-choice is-selected");
    await click("Check");
    expect(a.className).toBe("quiz-choice is-wrong");
    expect(a.textContent).toContain("not this");
    expect(screen.getByText("Look again")).toBeTruthy();
    expect(screen.getByText("One more try.")).toBeTruthy();
    await userEvent.click(c);
    await click("Check");
    expect(events).toEqual([
      { type: "answer", blockId: "s1-0-q1", choice: "A", correct: false },
      { type: "answer", blockId: "s1-0-q1", choice: "C", correct: false },
    ]);
    const b = quiz(["B"])[0];
    expect(b.className).toBe("quiz-choice is-correct");
    expect(b.textContent).toContain("this one");
    expect(screen.queryByRole("button", { name: "Check" })).toBeNull();
    expect(screen.queryByText("Look again")).toBeNull();
    expect(section("quiz").querySelector(".quiz-explanation")?.textContent).toContain("factor of");
    expect(quiz(["A", "B", "C"]).every((choice) => choice.hasAttribute("disabled"))).toBe(true);
  });

  it("sends one right answer and says yes", async () => {
    const { events } = board([sampleBlocks.quiz]);
    await userEvent.click(quiz(["B"])[0]);
    await click("Check");
    expect(events).toEqual([{ type: "answer", blockId: "s1-0-q1", choice: "B", correct: true }]);
    expect(quiz(["B"])[0].textContent).toContain("yes");
    expect(quiz(["A"])[0].className).toBe("quiz-choice is-muted");
  });

  it("is one Tab stop whose arrows move the choice, skipping the ones tried", async () => {
    board([sampleBlocks.quiz]);
    const [a, b, c] = quiz(["A", "B", "C"]);
    expect([a, b, c].map((choice) => choice.tabIndex)).toEqual([0, -1, -1]);
    await userEvent.tab();
    expect(document.activeElement).toBe(a);
    await userEvent.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(b);
    expect(b.getAttribute("aria-checked")).toBe("true");
    expect([a, b, c].map((choice) => choice.tabIndex)).toEqual([-1, 0, -1]);
    await userEvent.keyboard("{ArrowUp}{ArrowUp}");
    expect(document.activeElement).toBe(c);
    await userEvent.keyboard("{ArrowRight}");
    expect(document.activeElement).toBe(a);
    // A wrong answer: the next choice left is the Tab stop, and the arrows pass over the tried one.
    await click("Check");
    expect(document.activeElement).toBe(b);
    await userEvent.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(c);
    await userEvent.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(b);
  });

  it.each([
    ["right first time, to the explanation", ["B"], ".quiz-explanation"],
    ["wrong twice, to the explanation", ["A", "C"], ".quiz-explanation"],
  ])("moves the focus on from Check: %s", async (_, picks, result) => {
    board([sampleBlocks.quiz]);
    for (const pick of picks) {
      await userEvent.click(quiz([pick])[0]);
      await click("Check");
    }
    expect(document.activeElement).toBe(section("quiz").querySelector(result));
  });

  it("moves the focus from Check to the choices when there is no explanation", async () => {
    board([{ ...sampleBlocks.quiz, explanation: undefined }]);
    await userEvent.click(quiz(["B"])[0]);
    await click("Check");
    expect(document.activeElement).toBe(screen.getByRole("radiogroup"));
  });

  it("flips a card and sends its rating once", async () => {
    const { events } = board([sampleBlocks.flashcard]);
    expect(section("flashcard").textContent).not.toContain("From Week 3");
    await click("Show answer");
    expect(section("flashcard").textContent).toContain("From Week 3");
    await click("Easy");
    expect(events).toEqual([
      { type: "flip", blockId: "s1-0-f1" },
      { type: "rate", blockId: "s1-0-f1", rating: "easy" },
    ]);
    expect(section("flashcard").querySelector(".status-line.ok")?.textContent?.trim()).toBe("Rated “easy”.");
    expect(screen.queryByRole("button", { name: "Again" })).toBeNull();
  });

  it("moves the focus from Show answer to the answer, and from a rating to what it says", async () => {
    board([sampleBlocks.flashcard]);
    await click("Show answer");
    expect(document.activeElement).toBe(section("flashcard").querySelector(".flashcard-answer"));
    await click("Good");
    expect(document.activeElement).toBe(section("flashcard").querySelector(".status-line.ok"));
  });

  it("opens a hint ladder one step at a time, and no further", async () => {
    const { events } = board([sampleBlocks.hint]);
    expect(screen.getByText("Stuck? Hints go one small step at a time.")).toBeTruthy();
    await click("Show a hint");
    expect(screen.getByText("1/3")).toBeTruthy();
    await click("Another hint");
    await click("Another hint");
    expect(screen.queryByRole("button", { name: /hint/ })).toBeNull();
    expect(section("hint").querySelectorAll(".hint-step")).toHaveLength(3);
    expect(events).toEqual([1, 2, 3].map((step) => ({ type: "hint", blockId: "s1-0-h1", step })));
  });

  it("sends open-source and opens the link with the shell's opener", async () => {
    const { shell, restore } = installFakeShell({ "shell.opener.open_url": { result: null } });
    try {
      const { events } = board([sampleBlocks.source]);
      expect(section("source").querySelector(".caption")?.textContent).toBe(
        "Derivatives, unit 2 · www.khanacademy.org",
      );
      expect(section("source").querySelector(".source-quote")?.textContent).toBe("“A derivative is a rate.”");
      await click("Open");
      expect(events).toEqual([{ type: "open-source", blockId: "s1-0-r1" }]);
      expect(shell.argsOf("shell.opener.open_url")).toEqual([{ url: sampleBlocks.source.url, with: null }]);
    } finally {
      restore();
    }
  });

  it.each([
    ["without a url", { ...sampleBlocks.source, url: undefined }, "Derivatives, unit 2"],
    [
      "with a link off the web",
      { ...sampleBlocks.source, url: "file:///etc/passwd" },
      "Derivatives, unit 2 · file:///etc/passwd",
    ],
    ["with a mail link", { ...sampleBlocks.source, url: "mailto:a@b.org" }, "Derivatives, unit 2 · mailto:a@b.org"],
    [
      "with a script link",
      { ...sampleBlocks.source, url: "javascript:alert(1)" },
      "Derivatives, unit 2 · javascript:alert(1)",
    ],
  ])("has no Open button %s", (_, block, caption) => {
    board([block]);
    expect(screen.queryByRole("button", { name: "Open" })).toBeNull();
    expect(section("source").querySelector(".caption")?.textContent).toBe(caption);
  });

  it("sends nothing when the screen gives no callback", async () => {
    render(<BoardColumn blocks={[sampleBlocks.hint]} />);
    await click("Show a hint");
    expect(screen.getByText("1/3")).toBeTruthy();
  });
});

describe("the board column", () => {
  it("keeps a block's state when redrawn with the same id, and starts afresh for a new one", async () => {
    const { view } = board([sampleBlocks.hint, sampleBlocks.quiz]);
    await click("Show a hint");
    await userEvent.click(screen.getByRole("radio", { name: /^A/ }));
    const redrawn = [
      structuredClone(sampleBlocks.explanation),
      structuredClone(sampleBlocks.hint),
      structuredClone(sampleBlocks.quiz),
    ];
    view.rerender(<BoardColumn blocks={redrawn} />);
    expect(screen.getByText("1/3")).toBeTruthy();
    expect(screen.getByRole("radio", { name: /^A/ }).getAttribute("aria-checked")).toBe("true");
    view.rerender(<BoardColumn blocks={[{ ...sampleBlocks.hint, id: "s1-1-h1" }]} />);
    expect(screen.getByText("0/3")).toBeTruthy();
  });

  it.each<[string, unknown]>([
    ["a block of an unknown type", [{ type: "video", id: "v1" }]],
    ["a block missing a field", [{ ...sampleBlocks.quiz, answer: undefined }]],
    ["a plot whose x is not two numbers", [{ ...sampleBlocks.plot, plot: { ...sampleBlocks.plot.plot, x: [1] } }]],
    ["null", [null]],
  ])("draws a placeholder for %s and keeps the rest", (_, blocks) => {
    board([sampleBlocks.explanation, ...(blocks as unknown[]), sampleBlocks.hint]);
    expect(screen.getByText("I couldn't show this block.")).toBeTruthy();
    expect(section("explanation")).toBeTruthy();
    expect(section("hint")).toBeTruthy();
  });

  it.each([[null], ["[]"], [{ blocks: [] }]])("draws a placeholder when the blocks %j are not a list", (blocks) => {
    board(blocks);
    expect(screen.getAllByText("I couldn't show this block.")).toHaveLength(1);
  });

  it("keeps two blocks with one id apart", () => {
    board([sampleBlocks.explanation, { ...sampleBlocks.explanation, title: "Again" }]);
    expect(document.querySelectorAll("section.is-explanation")).toHaveLength(2);
  });
});

describe("diagrams", () => {
  it("draws a plot with its accessible name, curve and labels", () => {
    board([sampleBlocks.plot]);
    const plot = screen.getByRole("img", { name: "Plot of sin" });
    expect(plot.getAttribute("viewBox")).toBe("0 0 640 300");
    expect(plot.querySelectorAll("path.plot-curve")).toHaveLength(1);
    expect(plot.querySelector(".plot-curve-label")?.textContent).toBe("sin");
    expect(plot.querySelector(".plot-shade-label")?.textContent).toBe("area");
    expect(plot.querySelector(".plot-point text")?.textContent).toBe("top");
    const clip = plot.querySelector("clipPath")!.id;
    expect(plot.querySelector("g[clip-path]")?.getAttribute("clip-path")).toBe(`url(#${clip})`);
    expect(section("diagram").querySelector("figcaption")?.textContent).toBe("A wave");
  });

  it("places the tick labels, grid lines and axis names on the plot's units", () => {
    render(<Plot plot={{ x: [-1, 1], y: [-1, 1], curves: [{ expr: "x" }], xLabel: "t", yLabel: "v" }} vars={{}} />);
    const plot = screen.getByRole("img", { name: "Plot of x" });
    expect(plot.getAttribute("class")).toBe("plot still");
    const labels = [...plot.querySelectorAll(".plot-ticks text")].map((t) => [
      t.textContent,
      t.getAttribute("x"),
      t.getAttribute("y"),
      t.getAttribute("text-anchor"),
    ]);
    expect(labels).toEqual([
      ["-1", "44", "286", "middle"],
      ["-0.5", "188", "286", "middle"],
      ["0", "332", "286", "middle"],
      ["0.5", "476", "286", "middle"],
      ["1", "620", "286", "middle"],
      ["-1", "36", "270", "end"],
      ["-0.5", "36", "209.5", "end"],
      ["0", "36", "149", "end"],
      ["0.5", "36", "88.5", "end"],
      ["1", "36", "28", "end"],
    ]);
    expect(plot.querySelectorAll(".plot-grid line")).toHaveLength(10);
    const names = [...plot.querySelectorAll(".plot-axis-label")].map((t) => [
      t.textContent,
      t.getAttribute("x"),
      t.getAttribute("y"),
    ]);
    expect(names).toEqual([
      ["t", "620", "137"],
      ["v", "340", "28"],
    ]);
  });

  it("gives every plot its own clip id", () => {
    board([sampleBlocks.plot, { ...sampleBlocks.plot, id: "s1-0-p2" }]);
    const ids = [...document.querySelectorAll("clipPath")].map((c) => c.id);
    expect(new Set(ids).size).toBe(2);
  });

  it("shows the error line for a curve that does not compile, and keeps the caption", () => {
    board([{ ...sampleBlocks.plot, plot: { x: [0, 1], curves: [{ expr: "foo(x)" }] } }]);
    expect(section("diagram").querySelector(".diagram-error.status-line.bad")?.textContent).toBe(
      'This diagram didn\'t draw: Unknown name "foo"',
    );
    expect(section("diagram").querySelector("figcaption")?.textContent).toBe("A wave");
  });

  it("draws an svg block without its script and handlers, in a shadow root", () => {
    board([
      {
        ...sampleBlocks.svg,
        svg: '<svg viewBox="0 0 10 10"><script>alert(1)</script><circle onclick="alert(2)" style="fill:red" r="4"/><a href="https://x"><text>t</text></a><foreignObject><div>x</div></foreignObject></svg>',
      },
    ]);
    const host = section("diagram").querySelector(".safe-svg") as HTMLElement;
    const root = host.shadowRoot!;
    const circle = root.querySelector("circle")!;
    expect(circle.getAttribute("r")).toBe("4");
    expect(circle.hasAttribute("onclick")).toBe(false);
    expect(circle.hasAttribute("style")).toBe(false);
    expect(root.querySelector("script")).toBeNull();
    expect(root.querySelector("a")).toBeNull();
    expect(root.querySelector("foreignObject")).toBeNull();
    expect(document.querySelector("circle")).toBeNull();
  });

  it("loads mermaid only for a board that has a diagram", async () => {
    board([sampleBlocks.explanation, sampleBlocks.plot, sampleBlocks.svg]);
    expect(drawMermaid).not.toHaveBeenCalled();
    expect(prepareMermaid).not.toHaveBeenCalled();
  });

  it("waits with skeleton lines, then shows the sanitised drawing in a shadow root", async () => {
    let finish!: (svg: string) => void;
    drawMermaid.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    board([sampleBlocks.mermaid]);
    expect(drawMermaid).toHaveBeenCalledWith("graph TD; A-->B", expect.any(AbortSignal));
    expect(section("diagram").querySelectorAll(".skel")).toHaveLength(2);
    await act(async () =>
      finish('<svg><style>.node{fill:red}</style><g class="node" onmouseover="x()"><script>bad()</script></g></svg>'),
    );
    const root = (section("diagram").querySelector(".safe-svg") as HTMLElement).shadowRoot!;
    expect(root.querySelector("svg style")?.textContent).toBe(".node{fill:red}");
    expect(root.querySelector("script")).toBeNull();
    expect(root.querySelector("g")?.hasAttribute("onmouseover")).toBe(false);
    expect(section("diagram").querySelector(".skel")).toBeNull();
  });

  it("replaces a failed drawing with the first line of its error, caption kept", async () => {
    drawMermaid.mockRejectedValue(new Error("Parse error on line 1:\n^^^"));
    board([{ ...sampleBlocks.mermaid, caption: "Flow" }]);
    expect(await screen.findByText("This diagram didn't draw: Parse error on line 1:")).toBeTruthy();
    expect(section("diagram").querySelector("figcaption")?.textContent).toBe("Flow");
  });

  it("drops a drawing that arrives after the source changed", async () => {
    const finishers: ((svg: string) => void)[] = [];
    drawMermaid.mockImplementation(() => new Promise((resolve) => finishers.push(resolve)));
    const { view } = board([sampleBlocks.mermaid]);
    view.rerender(<BoardColumn blocks={[{ ...sampleBlocks.mermaid, source: "graph LR; C-->D" }]} />);
    await act(async () => finishers[0]("<svg><text>old</text></svg>"));
    expect(section("diagram").querySelectorAll(".skel")).toHaveLength(2);
    await act(async () => finishers[1]("<svg><text>new</text></svg>"));
    const root = (section("diagram").querySelector(".safe-svg") as HTMLElement).shadowRoot!;
    expect(root.querySelector("text")?.textContent).toBe("new");
  });

  describe("off screen", () => {
    /** An IntersectionObserver the test drives: `show` and `hide` say which observed elements
     * came into or left the view, for every observer watching them. */
    function installObserver() {
      const watched = new Map<Element, Set<IntersectionObserverCallback>>();
      class FakeObserver {
        constructor(private readonly callback: IntersectionObserverCallback) {}
        observe(element: Element) {
          if (!watched.has(element)) watched.set(element, new Set());
          watched.get(element)!.add(this.callback);
        }
        disconnect() {
          for (const callbacks of watched.values()) callbacks.delete(this.callback);
        }
      }
      vi.stubGlobal("IntersectionObserver", FakeObserver);
      const tell = (element: Element, isIntersecting: boolean) =>
        act(async () => {
          const entry = { target: element, isIntersecting } as unknown as IntersectionObserverEntry;
          for (const callback of [...(watched.get(element) ?? [])]) callback([entry], {} as IntersectionObserver);
          await Promise.resolve();
        });
      return {
        watched,
        show: (element: Element) => tell(element, true),
        hide: (element: Element) => tell(element, false),
      };
    }
    afterEach(() => vi.unstubAllGlobals());

    it("draws a diagram only once it comes into view, keeping its place meanwhile", async () => {
      const { show } = installObserver();
      drawMermaid.mockResolvedValue("<svg><text>drawn</text></svg>");
      board([sampleBlocks.explanation, sampleBlocks.mermaid]);
      const wait = section("diagram").querySelector(".mermaid-wait")!;
      expect(wait.getAttribute("aria-busy")).toBe("true");
      expect(drawMermaid).not.toHaveBeenCalled();
      expect(prepareMermaid).toHaveBeenCalled();
      await show(wait);
      expect(drawMermaid).toHaveBeenCalledWith("graph TD; A-->B", expect.any(AbortSignal));
      await waitFor(() => expect(section("diagram").querySelector(".safe-svg")).toBeTruthy());
      const root = (section("diagram").querySelector(".safe-svg") as HTMLElement).shadowRoot!;
      expect(root.querySelector("text")?.textContent).toBe("drawn");
    });

    it("shimmers only while its placeholder is in view, and draws whether or not it shimmers", async () => {
      const { show, hide } = installObserver();
      let finish!: (svg: string) => void;
      drawMermaid.mockReturnValue(new Promise((resolve) => (finish = resolve)));
      board([sampleBlocks.mermaid]);
      const lines = () => section("diagram").querySelector(".mermaid-lines")!;
      expect(lines()).toHaveClass("still");
      await show(lines());
      expect(lines()).not.toHaveClass("still");
      await hide(lines());
      expect(lines()).toHaveClass("still");
      // Near the view but not in it: drawn all the same, with no shimmer on the way.
      await show(section("diagram").querySelector(".mermaid-wait")!);
      expect(lines()).toHaveClass("still");
      await act(async () => finish("<svg><text>drawn</text></svg>"));
      expect(section("diagram").querySelector(".skel")).toBeNull();
      const root = (section("diagram").querySelector(".safe-svg") as HTMLElement).shadowRoot!;
      expect(root.querySelector("text")?.textContent).toBe("drawn");
    });

    it("gives up a drawing whose diagram leaves the board before it is drawn", async () => {
      const { show } = installObserver();
      drawMermaid.mockReturnValue(new Promise(() => undefined));
      const { view } = board([sampleBlocks.mermaid]);
      await show(section("diagram").querySelector(".mermaid-wait")!);
      const signal = drawMermaid.mock.calls[0][1]!;
      expect(signal.aborted).toBe(false);
      view.rerender(<BoardColumn blocks={[sampleBlocks.explanation]} />);
      expect(signal.aborted).toBe(true);
    });
  });
});

describe("redrawing the board", () => {
  afterEach(() => vi.restoreAllMocks());

  it("checks and draws again only the blocks that changed", () => {
    const blocks = [sampleBlocks.explanation, sampleBlocks.math, sampleBlocks.hint];
    const { view } = board(blocks);
    const parse = vi.spyOn(blockSchema, "safeParse");
    view.rerender(<BoardColumn blocks={structuredClone(blocks)} />);
    expect(parse).not.toHaveBeenCalled();
    const changed = { ...sampleBlocks.math, steps: [{ latex: "y = 3" }] };
    view.rerender(<BoardColumn blocks={[sampleBlocks.explanation, changed, sampleBlocks.hint, sampleBlocks.note]} />);
    expect(parse.mock.calls.map(([block]) => (block as Block).id)).toEqual([changed.id, sampleBlocks.note.id]);
    expect(section("math").querySelectorAll(".math-step")).toHaveLength(1);
  });

  it("sends a settled block's events to the handler the board has now", async () => {
    const first = vi.fn();
    const second = vi.fn();
    const view = render(<BoardColumn blocks={[sampleBlocks.hint]} onEvent={first} />);
    view.rerender(<BoardColumn blocks={[sampleBlocks.hint]} onEvent={second} />);
    await click("Show a hint");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith({ type: "hint", blockId: "s1-0-h1", step: 1 });
  });

  it.each([
    ["inline", "$x^2$", false],
    ["display", "$$x^2$$", true],
  ])("typesets a repeated %s formula alike each time", (_, text, display) => {
    const again = { ...sampleBlocks.explanation, id: "s1-0-e2" };
    board([
      { ...sampleBlocks.explanation, body: text },
      { ...again, body: `${text} and ${text}` },
      { ...again, id: "s1-0-e3", body: display ? "$x^2$" : "$$x^2$$" },
    ]);
    const texs = [...document.querySelectorAll("section.is-explanation .tex")];
    expect(texs).toHaveLength(4);
    const [one, two, three, other] = texs.map((tex) => tex.innerHTML);
    expect(two).toBe(one);
    expect(three).toBe(one);
    expect(other).not.toBe(one);
    expect(texs[0].querySelector(".katex-display") !== null).toBe(display);
    expect(texs[3].querySelector(".katex-display") !== null).toBe(!display);
    expect(texs[0].querySelector(".katex-html")?.textContent).toContain("x2");
  });
});
