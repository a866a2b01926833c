import { useState } from "react";
import type { DiagramBlock } from "../contract";
import { MermaidView } from "./MermaidView";
import { Plot } from "./Plot";
import { SafeSvg } from "./SafeSvg";

/** A diagram block's figure: a failed drawing's error line, else the drawing; then the caption. */
export function DiagramFigure({ block }: { block: DiagramBlock }) {
  const [error, setError] = useState<{ source: string; message: string }>();
  const source = block.kind === "mermaid" ? block.source : undefined;
  const failed = error && error.source === source ? error.message : undefined;
  return (
    <figure className="diagram">
      {failed ? (
        <p className="diagram-error status-line bad">{failed}</p>
      ) : block.kind === "plot" ? (
        <Plot plot={block.plot} />
      ) : block.kind === "mermaid" ? (
        <MermaidView source={block.source} onError={(message) => setError({ source: block.source, message })} />
      ) : (
        <SafeSvg svg={block.svg} />
      )}
      {block.caption && <figcaption className="diagram-caption hand">{block.caption}</figcaption>}
    </figure>
  );
}
