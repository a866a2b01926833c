import { describe, expect, it, vi } from "vitest";
import { waitFor } from "@testing-library/react";
import { mermaidConfig, stripDirectives } from "./mermaid_setup";

const library = vi.hoisted(() => ({
  initialize: vi.fn(),
  render: vi.fn(async (id: string, source: string) => ({ svg: `<svg id="${id}">${source}</svg>` })),
}));
vi.mock("mermaid", () => ({ default: library }));

describe("mermaid's setup", () => {
  it.each([
    ["%%{init: {'securityLevel': 'loose'}}%%\ngraph TD; A-->B", "\ngraph TD; A-->B"],
    ["graph TD; A-->B %%{ init: { 'theme': 'dark' } }%% ", "graph TD; A-->B  "],
    ["%%{init:\n{'themeCSS': '* {}'}\n}%%graph LR; X-->Y", "graph LR; X-->Y"],
    ["%% a plain comment\ngraph TD; A", "%% a plain comment\ngraph TD; A"],
  ])("strips the directives of %j", (source, stripped) => {
    expect(stripDirectives(source)).toBe(stripped);
  });

  it("is strict, keeps its look out of the diagram's reach and reads the design tokens", () => {
    const tokens: Record<string, string> = {
      "--card": "#1f3a30",
      "--text": "#eceae1",
      "--text-2": "#c9c7bd",
      "--now-tint": "#3b4a2f",
      "--ledge": "#26443a",
    };
    const config = mermaidConfig((name) => tokens[name]);
    expect(config).toMatchObject({
      startOnLoad: false,
      securityLevel: "strict",
      theme: "base",
      fontFamily: '"Gochi Hand", cursive',
      htmlLabels: false,
      flowchart: { htmlLabels: false, curve: "basis" },
    });
    expect(config.secure).toEqual(
      expect.arrayContaining(["securityLevel", "themeCSS", "themeVariables", "fontFamily"]),
    );
    expect(config.themeVariables).toMatchObject({
      darkMode: true,
      background: "transparent",
      fontSize: "18px",
      primaryColor: "#1f3a30",
      mainBkg: "#1f3a30",
      primaryTextColor: "#eceae1",
      textColor: "#eceae1",
      primaryBorderColor: "#c9c7bd",
      nodeBorder: "#c9c7bd",
      lineColor: "#c9c7bd",
      secondaryColor: "#3b4a2f",
      tertiaryColor: "#26443a",
      edgeLabelBackground: "#26443a",
    });
  });

  it("loads and sets up the library once, numbering the drawings from 1", async () => {
    const { drawMermaid } = await import("./mermaid_runtime");
    expect(library.initialize).not.toHaveBeenCalled();
    await expect(drawMermaid("%%{init:{}}%%graph TD; A")).resolves.toBe('<svg id="mmd-1">graph TD; A</svg>');
    await expect(drawMermaid("graph LR; B")).resolves.toBe('<svg id="mmd-2">graph LR; B</svg>');
    expect(library.initialize).toHaveBeenCalledOnce();
    expect(library.initialize.mock.calls[0][0]).toMatchObject({ securityLevel: "strict" });
  });

  it("draws one diagram after another, and skips one given up before its turn", async () => {
    const { drawMermaid } = await import("./mermaid_runtime");
    let finish!: () => void;
    library.render.mockImplementationOnce(
      (id: string) => new Promise((resolve) => (finish = () => resolve({ svg: `<svg id="${id}">first</svg>` }))),
    );
    const calls = library.render.mock.calls.length;
    const first = drawMermaid("graph TD; first");
    const given = new AbortController();
    const skipped = drawMermaid("graph TD; skipped", given.signal);
    const last = drawMermaid("graph TD; last");
    await waitFor(() => expect(library.render).toHaveBeenCalledTimes(calls + 1));
    given.abort();
    finish();
    await expect(first).resolves.toContain("first");
    await expect(skipped).rejects.toMatchObject({ name: "AbortError" });
    await expect(last).resolves.toContain("graph TD; last");
    expect(library.render.mock.calls.slice(calls).map(([, source]) => source)).toEqual([
      "graph TD; first",
      "graph TD; last",
    ]);
  });
});
