import { mermaidConfig, pageTokens, stripDirectives } from "./mermaid_setup";

// The mermaid library is loaded on the first diagram that needs it and set up once per run.

type Mermaid = typeof import("mermaid").default;
let loading: Promise<Mermaid> | undefined;
let drawings = 0;

function mermaid(): Promise<Mermaid> {
  loading ??= import("mermaid").then(({ default: library }) => {
    library.initialize(mermaidConfig(pageTokens));
    return library;
  });
  return loading;
}

/** The SVG text of a diagram (not yet sanitised); rejects when mermaid cannot draw it. */
export async function drawMermaid(source: string): Promise<string> {
  const library = await mermaid();
  drawings += 1;
  const { svg } = await library.render(`mmd-${drawings}`, stripDirectives(source));
  return svg;
}
