import { useEffect, useRef, useState } from "react";
import { drawMermaid, prepareMermaid } from "./mermaid_runtime";
import { useInView, useNearView } from "./near_view";
import { IsolatedSvg } from "./SafeSvg";

const firstLine = (error: unknown) => {
  const message = error instanceof Error ? error.message : "";
  return (message || String(error)).split("\n")[0];
};

/** The two skeleton lines of a diagram on its way; they shimmer only while they can be seen. */
function Waiting() {
  const [lines, inView] = useInView();
  return (
    <div ref={lines} className={inView ? "mermaid-lines" : "mermaid-lines still"}>
      <div className="skel" style={{ width: "60%" }} />
      <div className="skel" style={{ width: "40%" }} />
    </div>
  );
}

/**
 * A mermaid diagram, drawn once it comes near the view and the diagrams asked for before it
 * are drawn; a failure goes to onError.
 */
export function MermaidView({ source, onError }: { source: string; onError: (message: string) => void }) {
  const [drawn, setDrawn] = useState<{ source: string; svg: string }>();
  const report = useRef(onError);
  report.current = onError;
  const placeholder = useRef<HTMLDivElement>(null);
  const near = useNearView(placeholder);
  useEffect(prepareMermaid, []);
  useEffect(() => {
    if (!near) return;
    const current = new AbortController();
    drawMermaid(source, current.signal).then(
      (svg) => current.signal.aborted || setDrawn({ source, svg }),
      (error: unknown) => current.signal.aborted || report.current(`This diagram didn't draw: ${firstLine(error)}`),
    );
    return () => current.abort();
  }, [source, near]);
  if (drawn?.source !== source) {
    return (
      <div ref={placeholder} className="mermaid-wait" aria-busy="true">
        <Waiting />
      </div>
    );
  }
  return <IsolatedSvg svg={drawn.svg} profile="mermaid" />;
}
