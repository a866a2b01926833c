import { describe, expect, it } from "vitest";
import type { PlotSpec } from "../contract";
import { niceTicks, normaliseRange, plotGeometry, type PlotGeometry } from "./plot_geometry";

const geometry = (plot: PlotSpec, vars?: Record<string, number>): PlotGeometry => {
  const result = plotGeometry(plot, vars);
  if ("error" in result) throw new Error(result.error);
  return result.geometry;
};
const rounded = (values: number[]) => values.map((v) => Math.round(v * 1e9) / 1e9);

describe("ticks and ranges", () => {
  it.each<[number, number, number | undefined, number[]]>([
    [0, 1, undefined, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    [-5, 5, 4, [-5, -2.5, 0, 2.5, 5]],
    [-10, 10, undefined, [-10, -5, 0, 5, 10]],
    [0, 6.283, undefined, [0, 2, 4, 6]],
    [-1.2, 1.2, 4, [-1, 0, 1]],
    [-0.3, 7.7, 4, [0, 2, 4, 6]],
    [0.5, 0.5, undefined, [0.5]],
    [3, 1, undefined, [3]],
    [0, 1e-300, undefined, [0, 2e-301, 4e-301, 6e-301, 8e-301, 1e-300]],
  ])("niceTicks(%d, %d, %s) gives %j", (low, high, count, ticks) => {
    const values = niceTicks(low, high, count);
    expect(rounded(values.map((v) => v / (ticks[1] ?? 1)))).toEqual(rounded(ticks.map((v) => v / (ticks[1] ?? 1))));
  });

  it("never gives more than fifty ticks, and they rise even far from zero", () => {
    expect(niceTicks(0, 1, 1000).length).toBeLessThanOrEqual(50);
    const far = niceTicks(1e15, 1e15 + 1);
    expect(far.length).toBeGreaterThan(1);
    expect(far.length).toBeLessThanOrEqual(50);
    for (let i = 1; i < far.length; i += 1) expect(far[i]).toBeGreaterThanOrEqual(far[i - 1]);
  });

  it.each<[number[] | undefined, [number, number] | null]>([
    [
      [0, 1],
      [0, 1],
    ],
    [
      [2, 2],
      [1, 3],
    ],
    [
      [5, -5],
      [-5, 5],
    ],
    [[0, NaN], null],
    [[-Infinity, 1], null],
    [[1], null],
    [undefined, null],
  ])("the range %j is drawn as %j", (range, normal) => {
    expect(normaliseRange(range)).toEqual(normal);
  });
});

describe("plot geometry", () => {
  it("fits the y range to a sine with 0 included and 10 % padding", () => {
    const g = geometry({ x: [0, 6.283], curves: [{ expr: "sin(x)" }] });
    expect(g.yTicks.map((t) => t.label)).toEqual(["-1", "0", "1"]);
    expect(g.xTicks.map((t) => t.value)).toEqual([0, 2, 4, 6]);
    // y0 ≈ −1.2 sits at the bottom edge, y1 ≈ 1.2 at the top.
    expect(g.axisY).toBeCloseTo(145, 1);
    expect(g.name).toBe("Plot of sin(x)");
  });

  it("maps a line exactly, one decimal per coordinate", () => {
    const g = geometry({ x: [0, 1], y: [0, 1], curves: [{ expr: "x", label: "identity" }] });
    const commands = g.curves[0].path.split(" L");
    expect(commands).toHaveLength(241);
    expect(g.curves[0].path.startsWith("M44.0 266.0 L46.4 265.0 L48.8 264.0")).toBe(true);
    expect(g.curves[0].path.endsWith("L620.0 24.0")).toBe(true);
    expect(g.axes).toBe("M44.0 266.0 L620.0 266.0 M44.0 266.0 L44.0 24.0");
    expect(g.curves[0].colour).toBe("text");
    expect(g.name).toBe("Plot of identity");
  });

  it.each<[PlotSpec, string]>([
    [{ x: [-1, 1], y: [-1, 1], curves: [{ expr: "x" }] }, "M44.0 145.0 L620.0 145.0 M332.0 266.0 L332.0 24.0"],
    [{ x: [1, 3], y: [2, 4], curves: [{ expr: "x" }] }, "M44.0 266.0 L620.0 266.0 M44.0 266.0 L44.0 24.0"],
    [{ x: [3, 1], y: [4, 2], curves: [{ expr: "x" }] }, "M44.0 266.0 L620.0 266.0 M44.0 266.0 L44.0 24.0"],
  ])("puts the axes of %j at %s", (plot, axes) => {
    expect(geometry(plot).axes).toBe(axes);
  });

  it("lifts the pen at the pole of 1/x and where it leaves the band", () => {
    const g = geometry({ x: [-1, 1], y: [-5, 5], curves: [{ expr: "1/x" }] });
    const runs = g.curves[0].path.split(" M");
    expect(runs).toHaveLength(2);
    for (const run of runs) {
      const ys = run
        .replace(/^M/, "")
        .split(" L")
        .map((point) => Number(point.split(" ")[1]));
      // Visible samples lie strictly within y0 − span and y1 + span: −15 < y < 15.
      for (const y of ys) expect(y).toBeGreaterThan(145 - 15 * 24.2 - 0.05);
      for (const y of ys) expect(y).toBeLessThan(145 + 15 * 24.2 + 0.05);
    }
    const [left, right] = runs;
    expect(Number(left.split(" L").pop()!.split(" ")[0])).toBeLessThan(332);
    expect(Number(right.split(" ")[0])).toBeGreaterThan(332);
  });

  it("draws a shade from the axis, clamped to the range, back to the axis", () => {
    const g = geometry({
      x: [0, 2],
      y: [0, 1],
      curves: [{ expr: "x" }],
      shade: { expr: "2", from: 0, to: 1, label: "area" },
    });
    const shade = g.shade!;
    const commands = shade.path.split(" ");
    expect(shade.path.startsWith("M44.0 266.0 L44.0 24.0 L46.4 24.0")).toBe(true);
    expect(shade.path.endsWith("L332.0 24.0 L332.0 266.0 Z")).toBe(true);
    expect(commands.filter((c) => c.startsWith("L"))).toHaveLength(122);
    expect(shade.colour).toBe("now");
    expect(shade.labelAt).toEqual({ x: 188, y: 252 });
  });

  it("skips shade samples without a value", () => {
    const g = geometry({
      x: [-1, 1],
      y: [-1, 1],
      curves: [{ expr: "x" }],
      shade: { expr: "sqrt(x)", from: -1, to: 1 },
    });
    expect(g.shade!.path.split(" L")).toHaveLength(1 + 61 + 1);
  });

  it("maps points, colours the other curves in label and names them by expression", () => {
    const g = geometry(
      {
        x: [0, 10],
        y: [0, 10],
        curves: [{ expr: "x" }, { expr: "k x", color: "fix" }, { expr: "2" }],
        points: [{ x: 5, y: 5, label: "P" }],
      },
      { k: 0.5 },
    );
    expect(g.points).toEqual([{ x: 332, y: 145, label: "P" }]);
    expect(g.curves.map((c) => c.colour)).toEqual(["text", "fix", "label"]);
    expect(g.curves[1].path.endsWith("L620.0 145.0")).toBe(true);
    expect(g.name).toBe("Plot of x, k x, 2");
  });

  it.each<[PlotSpec, string]>([
    [{ x: [0, 1], curves: [{ expr: "foo" }] }, 'This diagram didn\'t draw: Unknown name "foo"'],
    [
      { x: [0, 1], curves: [{ expr: "x" }], shade: { expr: "2+", from: 0, to: 1 } },
      "This diagram didn't draw: Expression ends too early",
    ],
    [{ x: [0, NaN], curves: [{ expr: "x" }] }, "This diagram didn't draw: its x range is not a pair of numbers."],
    [
      { x: [0, 1], y: [Infinity, 1], curves: [{ expr: "x" }] },
      "This diagram didn't draw: its y range is not a pair of numbers.",
    ],
  ])("refuses %j with its error line", (plot, error) => {
    expect(plotGeometry(plot)).toEqual({ error });
  });

  it("widens equal ends and fits a curve with no finite sample to [−1, 1]", () => {
    const g = geometry({ x: [2, 2], curves: [{ expr: "sqrt(-1)" }] });
    expect(g.xTicks.map((t) => t.value)).toEqual([1, 1.5, 2, 2.5, 3]);
    expect(g.yTicks.map((t) => t.value)).toEqual([-1, -0.5, 0, 0.5, 1]);
    expect(g.curves[0].path).toBe("");
  });
});
