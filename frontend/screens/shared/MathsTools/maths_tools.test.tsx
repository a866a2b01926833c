import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { Calculator, GraphTab, MathsPanel, WorkingPad, type MathsOpening } from ".";

afterEach(() => localStorage.clear());

// jsdom has no pointer events; mouse events carry what the graph reads of them.
if (typeof window.PointerEvent === "undefined") {
  class PointerEventStandIn extends MouseEvent {
    readonly pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 0;
    }
  }
  window.PointerEvent = PointerEventStandIn as unknown as typeof PointerEvent;
}

const questions = [
  { label: "Q1", text: "Solve 2x + 3 = 7." },
  { label: "Q2", text: "Solve 3x − 1 = 8." },
];
const line = (n: number) => screen.getByRole("textbox", { name: `Line ${n}` });
const button = (name: string | RegExp) => screen.getByRole("button", { name });

describe("WorkingPad", () => {
  function Pad({
    ask = null,
    askId = 0,
    sent = [] as string[],
  }: {
    ask?: string | null;
    askId?: number;
    sent?: string[];
  }) {
    return <WorkingPad questions={questions} scope="a12" ask={ask} askId={askId} onSend={(text) => sent.push(text)} />;
  }

  it("keeps each question's lines, shows the previous page's as a ghost, and keeps the ghost switch", async () => {
    const first = render(<Pad />);
    await userEvent.type(line(1), "2x + 3 = 7{Enter}2x = 4");
    expect(line(2)).toHaveFocus();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Which question" }), "1");
    expect(line(1)).toHaveValue("");
    expect(line(1)).toHaveAttribute("placeholder", "2x + 3 = 7");
    expect(line(2)).toHaveAttribute("placeholder", "2x = 4");
    const chip = button("Ghost of Q1");
    expect(chip).toHaveAttribute("title", "Show Q1's working faintly behind these lines");
    expect(chip).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(chip);
    expect(line(1)).toHaveAttribute("placeholder", "Start with what you know, e.g. 2x + 3 = 7");
    expect(screen.queryByRole("textbox", { name: "Line 2" })).toBeNull();
    first.unmount();

    render(<Pad ask="Q2" askId={1} />);
    expect(button("Ghost of Q1")).toHaveAttribute("aria-pressed", "false");
    expect(line(1)).toHaveAttribute("placeholder", "Start with what you know, e.g. 2x + 3 = 7");
    expect(screen.getByRole("option", { name: "Q1 ·" })).toBeInTheDocument();
    expect(screen.getByRole("option", { name: "Q2" })).toBeInTheDocument();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Which question" }), "0");
    expect(line(1)).toHaveValue("2x + 3 = 7");
    expect(line(2)).toHaveValue("2x = 4");
  });

  it("sends the page's working as numbered lines, and any change clears the sent mark", async () => {
    const sent: string[] = [];
    render(<Pad ask="Q2" sent={sent} />);
    expect(button("Send to ardel")).toBeDisabled();
    expect(line(1)).toHaveAttribute("placeholder", "Start with what you know, e.g. 2x + 3 = 7");
    await userEvent.type(line(1), "2x + 3 = 7{Enter}{Enter}x = 2");
    await userEvent.click(button("Send to ardel"));
    expect(sent).toEqual(["My working for Q2:\n1. 2x + 3 = 7\n2. x = 2"]);
    expect(screen.getByText("In your message. Add a question if you like, then press Enter.")).toBeInTheDocument();
    await userEvent.type(line(3), "!");
    expect(screen.getByText("Goes into your message first, so you can add a question.")).toBeInTheDocument();
  });

  it("typesets each line with its value when it is a calculation", async () => {
    render(<Pad />);
    await userEvent.type(line(1), "3*4+1{Enter}x = 2");
    expect(screen.getByText("= 13")).toBeInTheDocument();
    expect(document.querySelectorAll(".pad-typeset .katex")).toHaveLength(2);
    expect(screen.getAllByText(/^= /)).toHaveLength(1);
  });

  it("edits by keyboard: Backspace on an empty line removes it, the arrows move, the remove button empties the only line", async () => {
    render(<Pad />);
    await userEvent.type(line(1), "a{Enter}b{Enter}");
    expect(line(3)).toHaveFocus();
    await userEvent.keyboard("{Backspace}");
    expect(screen.queryByRole("textbox", { name: "Line 3" })).toBeNull();
    expect(line(2)).toHaveFocus();
    await userEvent.keyboard("{ArrowUp}");
    expect(line(1)).toHaveFocus();
    await userEvent.click(button("Remove line 1"));
    expect(line(1)).toHaveValue("b");
    await userEvent.click(button("Remove line 1"));
    expect(line(1)).toHaveValue("");
    await userEvent.click(button("Add a line"));
    expect(line(2)).toHaveFocus();
  });

  it("a pad key types into the last focused line in place of its selection; ( ) puts the caret inside", async () => {
    render(<Pad />);
    await userEvent.type(line(1), "x{Enter}y = 2");
    await userEvent.click(line(1));
    (line(1) as HTMLInputElement).setSelectionRange(1, 1);
    await userEvent.click(button("x²"));
    expect(line(1)).toHaveValue("x^2");
    expect(line(1)).toHaveFocus();
    await userEvent.click(button("( )"));
    await userEvent.keyboard("a");
    expect(line(1)).toHaveValue("x^2(a)");
    (line(2) as HTMLInputElement).focus();
    (line(2) as HTMLInputElement).setSelectionRange(0, 1);
    await userEvent.click(button("√"));
    expect(line(2)).toHaveValue("sqrt( = 2");
  });

  it("switches to the asked question on every opening", () => {
    const view = render(<Pad ask="Q2" askId={1} />);
    expect(screen.getByRole("combobox", { name: "Which question" })).toHaveValue("1");
    fireEvent.change(screen.getByRole("combobox", { name: "Which question" }), { target: { value: "0" } });
    view.rerender(<Pad ask="Q2" askId={2} />);
    expect(screen.getByRole("combobox", { name: "Which question" })).toHaveValue("1");
  });

  it("a course's pad has the one page Your working", () => {
    render(<WorkingPad questions={[]} scope="c3" ask={null} askId={0} onSend={() => {}} />);
    expect(screen.getByText("Your working")).toBeInTheDocument();
    expect(screen.queryByRole("combobox")).toBeNull();
  });
});

describe("GraphTab", () => {
  const curves = () => document.querySelectorAll(".plot-curve");

  it("makes a slider at 1 for every letter but x, and a line that does not parse shows its error while the rest draw", async () => {
    const sent: string[] = [];
    render(<GraphTab onSend={(text) => sent.push(text)} />);
    expect(screen.getByRole("slider", { name: "a" })).toHaveValue("1");
    expect(screen.getByRole("slider", { name: "b" })).toHaveValue("1");
    expect(screen.getByText("a = 1")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("textbox", { name: "Expression 1" }));
    await userEvent.keyboard("{Enter}");
    expect(screen.getByRole("textbox", { name: "Expression 2" })).toBeInTheDocument();
    await userEvent.type(screen.getByRole("textbox", { name: "Expression 2" }), "y = sin(k x)");
    expect(screen.getAllByRole("slider").map((s) => s.getAttribute("aria-label"))).toEqual(["a", "b", "k"]);
    expect(curves()).toHaveLength(2);
    await userEvent.click(button("Add a line"));
    await userEvent.type(screen.getByRole("textbox", { name: "Expression 3" }), "sin(");
    expect(screen.getByText("Expression ends too early")).toBeInTheDocument();
    expect(curves()).toHaveLength(2);
    fireEvent.change(screen.getByRole("slider", { name: "k" }), { target: { value: "2.5" } });
    expect(screen.getByText("k = 2.5")).toBeInTheDocument();
    await userEvent.click(button("Ask the ardel about this"));
    expect(sent).toEqual([
      "I'm graphing y = a x^2 + b and y = sin(k x) with a = 1, b = 1, k = 2.5 (x from -10 to 10).",
    ]);
  });

  it("a slider's range and step follow its bounds", () => {
    render(<GraphTab onSend={() => {}} />);
    fireEvent.change(screen.getByRole("spinbutton", { name: "a from" }), { target: { value: "0" } });
    fireEvent.change(screen.getByRole("spinbutton", { name: "a to" }), { target: { value: "4" } });
    const slider = screen.getByRole("slider", { name: "a" });
    expect(slider).toHaveAttribute("min", "0");
    expect(slider).toHaveAttribute("max", "4");
    expect(slider).toHaveAttribute("step", "0.02");
  });

  it("holds five lines at most, and removing the only line empties it", async () => {
    render(<GraphTab onSend={() => {}} />);
    for (let n = 2; n <= 5; n++) await userEvent.click(button("Add a line"));
    expect(screen.getAllByRole("textbox")).toHaveLength(5);
    expect(screen.queryByRole("button", { name: "Add a line" })).toBeNull();
    await userEvent.type(screen.getByRole("textbox", { name: "Expression 5" }), "{Enter}");
    expect(screen.getAllByRole("textbox")).toHaveLength(5);
    for (let n = 5; n >= 2; n--) await userEvent.click(screen.getAllByRole("button", { name: "Remove" })[n - 1]);
    await userEvent.click(button("Remove"));
    expect(screen.getByRole("textbox", { name: "Expression 1" })).toHaveValue("");
    expect(screen.getByText("Type an expression in x to draw it.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Ask the ardel about this" })).toBeNull();
  });

  it("zooms with its chips, back to the start view with home, and with the wheel around the pointer", async () => {
    const sent: string[] = [];
    render(<GraphTab onSend={(text) => sent.push(text)} />);
    const ask = async () => {
      await userEvent.click(button("Ask the ardel about this"));
      return sent[sent.length - 1].replace(/.*\(x from /, "");
    };
    await userEvent.click(button("Zoom in"));
    expect(await ask()).toBe("-6.67 to 6.67).");
    await userEvent.click(button("Zoom out"));
    await userEvent.click(button("Zoom out"));
    expect(await ask()).toBe("-15 to 15).");
    await userEvent.click(button("Back to the start view"));
    expect(await ask()).toBe("-10 to 10).");
    const area = document.querySelector(".graph-area")!;
    area.getBoundingClientRect = () => new DOMRect(0, 0, 640, 300);
    // The pointer over x = 10 (the right edge of the plot's area).
    fireEvent.wheel(area, { deltaY: -100, clientX: 620, clientY: 145 });
    expect(await ask()).toBe("-7.39 to 10).");
  });

  it("shows the point under the pointer and drags the view", async () => {
    const sent: string[] = [];
    render(<GraphTab onSend={(text) => sent.push(text)} />);
    const area = document.querySelector(".graph-area")!;
    area.getBoundingClientRect = () => new DOMRect(0, 0, 640, 300);
    expect(screen.getByText("Drag to move · scroll to zoom")).toBeInTheDocument();
    fireEvent.pointerMove(area, { clientX: 332, clientY: 145 });
    expect(screen.getByText("(0.00, 0.00)")).toBeInTheDocument();
    fireEvent.pointerDown(area, { clientX: 332, clientY: 145, pointerId: 1 });
    fireEvent.pointerMove(area, { clientX: 332 + 57.6, clientY: 145, pointerId: 1 });
    fireEvent.pointerUp(area, { pointerId: 1 });
    fireEvent.pointerMove(area, { clientX: 332, clientY: 145 });
    await userEvent.click(button("Ask the ardel about this"));
    expect(sent[0]).toMatch(/\(x from -12 to 8\)\.$/);
    fireEvent.pointerLeave(area);
    expect(screen.getByText("Drag to move · scroll to zoom")).toBeInTheDocument();
  });
});

describe("Calculator", () => {
  const input = () => screen.getByRole("textbox", { name: "Calculation" });
  const key = (label: string) =>
    userEvent.click(within(screen.getByRole("group", { name: "Calculator keys" })).getByText(label));
  const results = () => [...document.querySelectorAll(".calc-row-result")].map((e) => e.textContent);

  it("continues from ans after a result: 2+3, then × 5 enters ans×5 as 25", async () => {
    render(<Calculator />);
    await userEvent.type(input(), "2+3");
    expect(screen.getByText("= 5")).toBeInTheDocument();
    await userEvent.keyboard("{Enter}");
    await key("×");
    await key("5");
    expect(input()).toHaveValue("ans×5");
    expect(input()).toHaveFocus();
    await key("=");
    expect(results()).toEqual(["= 5", "= 25"]);
    expect(screen.getByText("ans = 25")).toBeInTheDocument();
  });

  it("corrects a history line and updates the lines after it that use ans", async () => {
    render(<Calculator />);
    for (const text of ["5", "ans*2", "ans+1"]) await userEvent.type(input(), `${text}{Enter}`);
    expect(results()).toEqual(["= 5", "= 10", "= 11"]);
    const history = () => within(screen.getByRole("list", { name: "History" }));
    await userEvent.click(history().getByRole("button", { name: /^5/ }));
    expect(input()).toHaveValue("5");
    expect(input()).toHaveFocus();
    expect(screen.getByText(/Correcting line 1\. Enter saves it and updates the lines after it\./)).toBeInTheDocument();
    await userEvent.clear(input());
    await userEvent.type(input(), "10{Enter}");
    expect(results()).toEqual(["= 10", "= 20", "= 21"]);
    await userEvent.click(history().getByRole("button", { name: /^ans\+1/ }));
    expect(screen.getByText(/Correcting line 3\. Enter saves it\./)).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(input()).toHaveValue("");
    expect(screen.queryByText(/Correcting/)).toBeNull();
  });

  it("keeps the last 12 lines", async () => {
    render(<Calculator />);
    for (let n = 1; n <= 13; n++) await userEvent.type(input(), `${n}{Enter}`);
    expect(results()).toHaveLength(12);
    expect(results()[0]).toBe("= 2");
  });

  it.each([
    ["sin(30)", "0.5"],
    ["asin(1)", "90"],
    ["2 sin(30) + √16", "5"],
  ])("in degrees, %s gives %s", async (text, value) => {
    render(<Calculator />);
    await userEvent.click(button("Degrees"));
    await userEvent.type(input(), `${text}{Enter}`);
    expect(results()).toEqual([`= ${value}`]);
  });

  it.each([
    ["x+1", "x is for graphs. Use the Graph tab."],
    ["2+", "Expression ends too early"],
    ["foo", 'Unknown name "foo"'],
  ])(
    "shows the error of %s on Enter and keeps it out of the history until the input changes",
    async (text, message) => {
      render(<Calculator />);
      await userEvent.type(input(), text);
      expect(screen.queryByText(message)).toBeNull();
      await userEvent.keyboard("{Enter}");
      expect(screen.getByText(message)).toBeInTheDocument();
      expect(results()).toEqual([]);
      await userEvent.type(input(), "1");
      expect(screen.queryByText(message)).toBeNull();
    },
  );

  it("clears, deletes and types from its keys", async () => {
    render(<Calculator />);
    await key("7");
    await key("sin");
    await userEvent.click(button("Delete the last character"));
    expect(input()).toHaveValue("7sin");
    await key("AC");
    expect(input()).toHaveValue("");
    await key("%");
    expect(input()).toHaveValue("/100");
  });
});

describe("MathsPanel", () => {
  function Panel({ open, closed = () => {} }: { open: MathsOpening | null; closed?: () => void }) {
    return <MathsPanel open={open} questions={questions} scope="a12" onSend={() => {}} onClose={closed} />;
  }

  it("opens on the asked tab, keeps each tab's state while switching, and closes through its button", async () => {
    let closes = 0;
    const view = render(<Panel open={{ tab: "scientific", question: null, n: 1 }} closed={() => closes++} />);
    const panel = screen.getByRole("complementary", { name: "Maths tools" });
    await userEvent.type(screen.getByRole("textbox", { name: "Calculation" }), "6*7");
    await userEvent.click(within(panel).getByRole("button", { name: "Graph" }));
    expect(screen.getByRole("textbox", { name: "Calculation", hidden: true })).not.toBeVisible();
    await userEvent.click(within(panel).getByRole("button", { name: "Scientific" }));
    expect(screen.getByRole("textbox", { name: "Calculation" })).toHaveValue("6*7");
    view.rerender(<Panel open={{ tab: "working", question: "Q2", n: 2 }} closed={() => closes++} />);
    expect(screen.getByRole("combobox", { name: "Which question" })).toHaveValue("1");
    expect(screen.getByRole("button", { name: "Working" })).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(button("Close the maths tools"));
    expect(closes).toBe(1);
    view.rerender(<Panel open={null} />);
    expect(screen.queryByRole("complementary")).toBeNull();
  });
});
