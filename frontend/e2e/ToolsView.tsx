// `?view=tools&assignment=…`: the shared pieces of the session and Assignment screens beside
// a board — the work folder and work notes panels, the maths tools (`&tools=working|graph|
// scientific` opens them) and, with `&tips=1`, the session's coach marks over a question
// field and a row of asks; its root says the tips' delay (`data-tip-delay`, in ms).
import { useState } from "react";
import { sampleBlocks } from "../board/contract/sample_blocks";
import { BoardColumn } from "../board/render";
import { MathsPanel, type MathsOpening, type MathsTab } from "../screens/shared/MathsTools";
import { CoachMarks, TIP_DELAY_MS } from "../screens/shared/Tips";
import { WorkFolderPanel, WorkNotesPanel } from "../screens/shared/WorkPanels";
import { AppProvider, useApp } from "../state";
import { Chip, Toast } from "../ui";

const questions = [
  { label: "Q1", text: "Find the slope of y = x² at x = 3." },
  { label: "Q2", text: "Solve 2x + 3 = 7 and check your answer by substituting it back." },
];
const board = [sampleBlocks.explanation, sampleBlocks.math, sampleBlocks.plot, sampleBlocks.hint];
const tabs: readonly MathsTab[] = ["working", "graph", "scientific"];

export function ToolsView({ query }: { query: URLSearchParams }) {
  return (
    <AppProvider>
      <ToolsPage
        assignmentId={Number(query.get("assignment") ?? "1")}
        tab={tabs.find((tab) => tab === query.get("tools")) ?? null}
        tips={query.get("tips") === "1"}
      />
    </AppProvider>
  );
}

function ToolsPage({ assignmentId, tab, tips }: { assignmentId: number; tab: MathsTab | null; tips: boolean }) {
  const { toastText, toastKind } = useApp();
  const [open, setOpen] = useState<MathsOpening | null>(tab && { tab, question: "Q2", n: 1 });
  const [draft, setDraft] = useState("");
  const [selected, setSelected] = useState<number | null>(null);
  const [panels, setPanels] = useState(true);
  return (
    <div className={open ? "e2e-tools calc-open" : "e2e-tools"} data-tip-delay={TIP_DELAY_MS}>
      <main className="board-scroll">
        <BoardColumn blocks={board} />
      </main>
      <div className="e2e-side">
        {panels && (
          <>
            <WorkFolderPanel assignmentId={assignmentId} onCheck={() => {}} />
            <WorkNotesPanel assignmentId={assignmentId} onOpen={(note) => setSelected(note.id)} selected={selected} />
          </>
        )}
      </div>
      <div className="e2e-tray">
        <textarea
          data-tip="ask"
          className="e2e-ask"
          aria-label="Your question"
          placeholder="Ask, or tell me where you're stuck…"
          rows={2}
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
        />
        <div className="e2e-shelf" data-tip="tools">
          <Chip icon="help">I&apos;m stuck</Chip>
          <Chip icon="pen">Draw it</Chip>
          <Chip icon="folder" selected={panels} onClick={() => setPanels(!panels)}>
            Panels
          </Chip>
          <Chip
            icon="calc"
            selected={open !== null}
            onClick={() => setOpen(open ? null : { tab: "working", question: null, n: Date.now() })}
          >
            Math
          </Chip>
        </div>
      </div>
      <MathsPanel
        open={open}
        questions={questions}
        scope={`a${assignmentId}`}
        onSend={(text) => setDraft((before) => (before.trimEnd() ? `${before.trimEnd()}\n${text}` : text))}
        onClose={() => setOpen(null)}
      />
      {tips && <CoachMarks screen="session" />}
      {toastText && <Toast text={toastText} kind={toastKind} />}
    </div>
  );
}
