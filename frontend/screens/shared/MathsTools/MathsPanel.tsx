// The maths tools: a floating panel over the board with the working pad, the graph tab and
// the calculator. Everything they make goes to the host's question field as text.
import { useEffect, useState } from "react";
import { Button, SegmentedControl, usePanel } from "../../../ui";
import { Calculator } from "./Calculator";
import { GraphTab } from "./GraphTab";
import { WorkingPad, type PadQuestion } from "./WorkingPad";

export type MathsTab = "working" | "graph" | "scientific";

/** How the panel is opened: its tab, the question to show on the pad, and a counter that grows on every opening. */
export interface MathsOpening {
  tab: MathsTab;
  question: string | null;
  n: number;
}

export interface MathsPanelProps {
  /** The opening, or null while the panel is closed (closing unmounts it). */
  open: MathsOpening | null;
  /** The questions of the session's assignment; none for a course session. */
  questions: readonly PadQuestion[];
  /** "a" + assignment id, or "c" + course id. */
  scope: string;
  onSend: (text: string) => void;
  onClose: () => void;
}

const tabs: ReadonlyArray<readonly [MathsTab, string]> = [
  ["working", "Working"],
  ["graph", "Graph"],
  ["scientific", "Scientific"],
];

export function MathsPanel({ open, ...rest }: MathsPanelProps) {
  return open ? <OpenPanel opening={open} {...rest} /> : null;
}

function OpenPanel({
  opening,
  questions,
  scope,
  onSend,
  onClose,
}: Omit<MathsPanelProps, "open"> & { opening: MathsOpening }) {
  const [tab, setTab] = useState<MathsTab>(opening.tab);
  const panel = usePanel<HTMLElement>(onClose);
  useEffect(() => setTab(opening.tab), [opening.n, opening.tab]);
  return (
    <aside className="maths-panel float" aria-label="Maths tools" ref={panel}>
      <div className="maths-head">
        <SegmentedControl label="Tool" value={tab} options={tabs} onChange={setTab} />
        <Button variant="icon-only" icon="x" title="Close" aria-label="Close the maths tools" onClick={onClose} />
      </div>
      <div className="maths-body" hidden={tab !== "working"}>
        <WorkingPad
          key={scope}
          questions={questions}
          scope={scope}
          ask={opening.tab === "working" ? opening.question : null}
          askId={opening.n}
          onSend={onSend}
        />
      </div>
      <div className="maths-body" hidden={tab !== "graph"}>
        <GraphTab onSend={onSend} />
      </div>
      <div className="maths-body" hidden={tab !== "scientific"}>
        <Calculator />
      </div>
    </aside>
  );
}
