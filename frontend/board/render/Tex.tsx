import katex from "katex";
import "katex/dist/katex.min.css";
import { useMemo } from "react";

// KaTeX's output depends on the text and the mode alone, so each is typeset once; the
// oldest fall out past a few hundred.
const typeset = new Map<string, string>();
const TYPESET_KEPT = 500;

function typesetOnce(latex: string, display: boolean): string {
  const key = `${display ? "D" : "I"}${latex}`;
  let html = typeset.get(key);
  if (html === undefined) {
    html = katex.renderToString(latex, {
      displayMode: display,
      throwOnError: false,
      trust: false,
      strict: "ignore",
      output: "html",
    });
    if (typeset.size >= TYPESET_KEPT) typeset.delete(typeset.keys().next().value!);
    typeset.set(key, html);
  }
  return html;
}

/**
 * One LaTeX text typeset by KaTeX. This and SafeSvg are the only places raw markup reaches
 * the page; KaTeX runs with trust off, so its HTML carries no links, scripts or classes of ours.
 * A LaTeX error is drawn in place, in KaTeX's error colour.
 */
export function Tex({ latex, display = false }: { latex: string; display?: boolean }) {
  const html = useMemo(() => typesetOnce(latex, display), [latex, display]);
  // A span either way, so display maths may stand inside a paragraph or a button.
  return <span className={display ? "tex tex-display" : "tex"} dangerouslySetInnerHTML={{ __html: html }} />;
}
