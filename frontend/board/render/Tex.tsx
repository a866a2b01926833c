import katex from "katex";
import "katex/dist/katex.min.css";
import { useMemo } from "react";

/**
 * One LaTeX text typeset by KaTeX. This and SafeSvg are the only places raw markup reaches
 * the page; KaTeX runs with trust off, so its HTML carries no links, scripts or classes of ours.
 * A LaTeX error is drawn in place, in KaTeX's error colour.
 */
export function Tex({ latex, display = false }: { latex: string; display?: boolean }) {
  const html = useMemo(
    () =>
      katex.renderToString(latex, {
        displayMode: display,
        throwOnError: false,
        trust: false,
        strict: "ignore",
        output: "html",
      }),
    [latex, display],
  );
  // A span either way, so display maths may stand inside a paragraph or a button.
  return <span className={display ? "tex tex-display" : "tex"} dangerouslySetInnerHTML={{ __html: html }} />;
}
