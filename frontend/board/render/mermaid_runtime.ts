import { mermaidConfig, pageTokens, stripDirectives } from "./mermaid_setup";

// The mermaid library is loaded on the first diagram that needs it and set up once per run.
// Diagrams are drawn one after another, each after the page has had a frame to paint, so a
// board of many diagrams stays responsive while they draw.

type Mermaid = typeof import("mermaid").default;
let loading: Promise<Mermaid> | undefined;
let drawings = 0;
let turn: Promise<unknown> = Promise.resolve();

function mermaid(): Promise<Mermaid> {
  loading ??= import("mermaid").then(({ default: library }) => {
    library.initialize(mermaidConfig(pageTokens));
    return library;
  });
  return loading;
}

/** Resolves after the next frame has been painted. */
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const later = () => setTimeout(resolve, 0);
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(later);
    else later();
  });
}

/** Starts loading the library once the page has painted, so the first diagram near the view need not wait for it. */
export function prepareMermaid(): void {
  if (!loading) void afterNextPaint().then(mermaid);
}

let waiting = 0;

/**
 * The SVG text of a diagram (not yet sanitised), drawn after those asked for before it, with
 * a frame painted between two; rejects when mermaid cannot draw it, or with the signal's
 * reason when it was aborted before its turn.
 */
export function drawMermaid(source: string, signal?: AbortSignal): Promise<string> {
  const behind = waiting > 0;
  waiting += 1;
  const drawing = turn.then(async () => {
    signal?.throwIfAborted();
    const library = await mermaid();
    if (behind) await afterNextPaint();
    signal?.throwIfAborted();
    drawings += 1;
    const { svg } = await library.render(`mmd-${drawings}`, stripDirectives(source));
    return svg;
  });
  turn = drawing.catch(() => undefined).finally(() => (waiting -= 1));
  return drawing;
}
