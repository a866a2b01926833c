import { useEffect, useRef, useState } from "react";
import { drawMermaid } from "./mermaid_runtime";
import { IsolatedSvg } from "./SafeSvg";

const firstLine = (error: unknown) => {
  const message = error instanceof Error ? error.message : "";
  return (message || String(error)).split("\n")[0];
};

/** A mermaid diagram, drawn once the library has loaded; a failure goes to onError. */
export function MermaidView({ source, onError }: { source: string; onError: (message: string) => void }) {
  const [drawn, setDrawn] = useState<{ source: string; svg: string }>();
  const report = useRef(onError);
  report.current = onError;
  useEffect(() => {
    let current = true;
    drawMermaid(source).then(
      (svg) => current && setDrawn({ source, svg }),
      (error: unknown) => current && report.current(`This diagram didn't draw: ${firstLine(error)}`),
    );
    return () => {
      current = false;
    };
  }, [source]);
  if (drawn?.source !== source) {
    return (
      <div className="mermaid-wait" aria-busy="true">
        <div className="skel" style={{ width: "60%" }} />
        <div className="skel" style={{ width: "40%" }} />
      </div>
    );
  }
  return <IsolatedSvg svg={drawn.svg} profile="mermaid" />;
}
