import { setPrefs, usePrefs, type WorkKind } from "../../state";
import { PickCard } from "./PickCard";

const kinds: Array<[WorkKind, string, string]> = [
  ["writing", "Writing", "Essays, book reports, papers. I read your drafts and leave notes by the paragraph."],
  ["problems", "Problem sets", "Math, science, stats. Worked examples on the board, never your answers."],
  ["coding", "Coding", "Programs and projects. I read your code and leave notes by the line."],
];

const codePlaces: Array<["ardel" | "vscode", string, string]> = [
  ["ardel", "In Ardel", "A simple editor next to the board. Good for exercises and small scripts."],
  ["vscode", "In VS Code", "Keep your own editor. I read along from your folder."],
];

export function WorkStep() {
  const { work, code } = usePrefs();
  const toggle = (kind: WorkKind) =>
    setPrefs({ work: work.includes(kind) ? work.filter((k) => k !== kind) : [...work, kind] });
  return (
    <>
      <h1 className="board-display">What do your classes ask you to do?</h1>
      <p className="lead">Pick all that fit. I’ll set things up around them.</p>
      <div className="pick-grid three">
        {kinds.map(([kind, title, text]) => (
          <PickCard key={kind} title={title} selected={work.includes(kind)} onPick={() => toggle(kind)}>
            <span className="body">{text}</span>
          </PickCard>
        ))}
      </div>
      {work.includes("coding") && (
        <>
          <p className="lead">Where will you write code?</p>
          <div className="pick-grid two">
            {codePlaces.map(([place, title, text]) => (
              <PickCard key={place} title={title} selected={code === place} onPick={() => setPrefs({ code: place })}>
                <span className="body">{text}</span>
              </PickCard>
            ))}
          </div>
        </>
      )}
    </>
  );
}
