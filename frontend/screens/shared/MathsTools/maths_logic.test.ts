import { afterEach, describe, expect, it, vi } from "vitest";
import { historyValues, typedKey, withEntered } from "./calc_history";
import { lineExpression, panned, parseLine, pointAt, startView, zoomed } from "./graph_view";
import { graphMessage, workingMessage } from "./messages";
import { GHOST_KEY, padKey, padPages, readGhost, readPads, writePads } from "./pad_store";

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("stored pads", () => {
  const questions = [
    { label: "Q1", text: "Solve 2x + 3 = 7" },
    { label: "Q1", text: "A second question also called Q1" },
    { label: "__proto__", text: "A label that is an ordinary key" },
  ];

  it("keeps pages of equal labels apart and treats any label as an ordinary key", () => {
    const pages = padPages(questions);
    const pads = new Map([
      [padKey(pages[0]), ["2x = 4"]],
      [padKey(pages[1]), ["y = 3"]],
      [padKey(pages[2]), ["z = 1"]],
    ]);
    writePads("a12", pads);
    expect(localStorage.getItem("ardel.pad.a12")).toBe('{"Q1":["2x = 4"],"Q1#2":["y = 3"],"__proto__":["z = 1"]}');
    expect(readPads("a12")).toEqual(pads);
    expect(Object.prototype).not.toHaveProperty("z");
  });

  const q = (...labels: string[]) => labels.map((label) => ({ label, text: `Question ${label}` }));
  it.each([
    ["a question inserted before", q("Q1", "Q2"), q("Q0", "Q1", "Q2"), { Q0: [], Q1: ["q1 work"], Q2: ["q2 work"] }],
    ["the questions reordered", q("Q1", "Q2"), q("Q2", "Q1"), { Q1: ["q1 work"], Q2: ["q2 work"] }],
    ["a question removed", q("Q1", "Q2"), q("Q2"), { Q2: ["q2 work"] }],
  ])("keeps each question's working with it after %s", (_, before, after, expected) => {
    const [first, second] = padPages(before);
    writePads(
      "a3",
      new Map([
        [padKey(first), ["q1 work"]],
        [padKey(second), ["q2 work"]],
      ]),
    );
    const pads = readPads("a3");
    const shown = Object.fromEntries(padPages(after).map((page) => [page.label, pads.get(padKey(page)) ?? []]));
    expect(shown).toEqual(expected);
  });

  it.each([
    ["by place and label", '{"0:Q1":["a"],"1:Q2":["b"]}', q("Q2", "Q1"), { Q2: ["b"], Q1: ["a"] }],
    [
      "equal labels in their old order",
      '{"1:Q1":["second"],"0:Q1":["first"]}',
      q("Q1", "Q1"),
      { Q1: ["first"], "Q1#2": ["second"] },
    ],
    ["beside a page already under its label", '{"0:Q1":["old"],"Q1":["new"]}', q("Q1"), { Q1: ["new"] }],
    ["with a colon in the label", '{"0:Part 1: a":["x"]}', q("Part 1: a"), { "Part 1: a": ["x"] }],
  ])("reads working stored %s", (_, stored, questions_, expected) => {
    localStorage.setItem("ardel.pad.a4", stored);
    const pads = readPads("a4");
    const shown = Object.fromEntries(padPages(questions_).map((page) => [padKey(page), pads.get(padKey(page)) ?? []]));
    expect(shown).toEqual(expected);
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["a list", '[["x"]]'],
    ["a number", "7"],
    ["null", "null"],
  ])("reads %s as no pads", (_, stored) => {
    localStorage.setItem("ardel.pad.a1", stored);
    expect(readPads("a1")).toEqual(new Map());
  });

  it("ignores pages whose value is not a list of texts and keeps the rest", () => {
    localStorage.setItem(
      "ardel.pad.a1",
      '{"Q1":["ok"],"Q2":"x = 2","Q3":[1,2],"Q4":{"0":"a"},"__proto__":["kept as a key"]}',
    );
    expect(readPads("a1")).toEqual(
      new Map([
        ["Q1", ["ok"]],
        ["__proto__", ["kept as a key"]],
      ]),
    );
  });

  it("reads an empty pad with the ghost on from storage that cannot be read, and drops a failing write", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    expect(readPads("a1")).toEqual(new Map());
    expect(readGhost()).toBe(true);
    expect(() => writePads("a1", new Map([["0:Q1", ["x"]]]))).not.toThrow();
  });

  it.each([
    [null, true],
    ["true", true],
    ["false", false],
    ["maybe", true],
  ])("a stored ghost switch of %j reads %s", (stored, on) => {
    if (stored !== null) localStorage.setItem(GHOST_KEY, stored);
    expect(readGhost()).toBe(on);
  });

  it("a course has the single page Working", () => {
    expect(padPages([])).toEqual([{ index: 0, label: "Working", key: "Working", text: null }]);
  });
});

describe("messages", () => {
  it("hands over a question page's working as numbered steps, blank lines dropped", () => {
    expect(workingMessage({ label: "Q2", text: "Solve it" }, ["2x + 3 = 7", "  ", " x = 2 "])).toBe(
      "My working for Q2:\n1. 2x + 3 = 7\n2. x = 2",
    );
    expect(workingMessage({ label: "Working", text: null }, ["a"])).toBe("My working:\n1. a");
  });

  it("describes the graph with its sliders and x range, numbers rounded to two decimals", () => {
    expect(
      graphMessage(
        ["a x^2 + b", "sin(k x)"],
        [
          ["a", 1],
          ["b", -0.333333],
          ["k", 2.5],
        ],
        [-6.666666, 6.666666],
      ),
    ).toBe("I'm graphing y = a x^2 + b and y = sin(k x) with a = 1, b = -0.33, k = 2.5 (x from -6.67 to 6.67).");
    expect(graphMessage(["x^2"], [], [-10, 10])).toBe("I'm graphing y = x^2 (x from -10 to 10).");
  });
});

describe("graph lines and view", () => {
  it.each([
    ["y = x^2", "x^2"],
    [" Y=2x", "2x"],
    ["f(x) = sin x", "sin x"],
    ["g ( x ) =x+1", "x+1"],
    ["  x + 1  ", "x + 1"],
    ["yx = 1", "yx = 1"],
  ])("reads the line %j as %j", (source, expression) => {
    expect(lineExpression(source)).toBe(expression);
  });

  it("gives a curve with its free variables, nothing for an empty line, or the parse error", () => {
    expect(parseLine("a x^2 + b")).toEqual({ kind: "curve", expr: "a x^2 + b", vars: ["a", "b"] });
    expect(parseLine("y = ")).toEqual({ kind: "empty" });
    expect(parseLine("sin(")).toEqual({ kind: "error", message: "Expression ends too early" });
  });

  it("zooms in by 1/1.5 from the start view and stops before the span falls below 0.001", () => {
    const view = zoomed(startView, 1 / 1.5);
    expect(view.x[0]).toBeCloseTo(-6.667, 3);
    expect(view.x[1]).toBeCloseTo(6.667, 3);
    expect(view.y[0]).toBeCloseTo(-3.333, 3);
    expect(view.y[1]).toBeCloseTo(3.333, 3);
    let deep = startView;
    for (let i = 0; i < 100; i++) deep = zoomed(deep, 1 / 1.5);
    expect(deep.x[1] - deep.x[0]).toBeGreaterThanOrEqual(0.001);
    expect(zoomed(deep, 1 / 1.5)).toBe(deep);
    let wide = startView;
    for (let i = 0; i < 100; i++) wide = zoomed(wide, 1.5);
    expect(wide.x[1] - wide.x[0]).toBeLessThanOrEqual(100_000);
  });

  it("zooms around a given point and maps the pointer to the plot, and a drag moves the view with it", () => {
    expect(zoomed(startView, 0.5, { x: 10, y: 5 })).toEqual({ x: [0, 10], y: [0, 5] });
    const area = { left: 100, top: 50, width: 640, height: 300 };
    expect(pointAt(startView, area, 100 + 44, 50 + 24)).toEqual({ x: -10, y: 5 });
    expect(pointAt(startView, area, 100 + 620, 50 + 266)).toEqual({ x: 10, y: -5 });
    const moved = panned(startView, area, 57.6, -24.2);
    expect(moved.x[0]).toBeCloseTo(-12);
    expect(moved.y[0]).toBeCloseTo(-6);
  });
});

describe("calculator history", () => {
  it("corrects a line and recomputes every later line that uses ans", () => {
    const lines = ["5", "ans*2", "ans+1"];
    expect(historyValues(lines, false).rows.map((row) => row.result)).toEqual([
      { value: 5 },
      { value: 10 },
      { value: 11 },
    ]);
    const corrected = withEntered(lines, "10", 0);
    const { rows, ans } = historyValues(corrected, false);
    expect(rows.map((row) => row.result)).toEqual([{ value: 10 }, { value: 20 }, { value: 21 }]);
    expect(rows.map((row) => row.ans)).toEqual([0, 10, 20]);
    expect(ans).toBe(21);
  });

  it("passes over a value that is not finite when chaining ans", () => {
    const { rows, ans } = historyValues(["4", "1/0", "ans+1"], false);
    expect(rows[2].ans).toBe(4);
    expect(ans).toBe(5);
  });

  it("keeps the last 12 lines", () => {
    const lines = Array.from({ length: 12 }, (_, i) => String(i + 1));
    expect(withEntered(lines, "13", null)).toEqual([...lines.slice(1), "13"]);
  });

  it.each([
    ["", "×", true, "ans×"],
    ["", "-", true, "ans-"],
    ["", "/100", true, "ans/100"],
    ["", "^2", true, "ans^2"],
    ["", "×", false, "×"],
    ["", "-1", true, "-1"],
    ["", "sin(", true, "sin("],
    ["2", "×", true, "2×"],
  ])("a key after %j typing %j (history: %s) gives %j", (input, text, hasHistory, result) => {
    expect(typedKey(input, text, hasHistory)).toBe(result);
  });
});
