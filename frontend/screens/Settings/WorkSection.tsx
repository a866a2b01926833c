import { codingWork, setPrefs, usePrefs, type WorkKind } from "../../state";
import { Block } from "../../ui";
import { ChoiceRow } from "./ChoiceRow";

const kinds: Array<[WorkKind, string, string]> = [
  ["writing", "Writing", "Essays, book reports, papers. I read your Word drafts."],
  ["problems", "Problem sets", "Math, science, stats."],
  ["coding", "Coding", "Programs and projects, with a code folder and editor."],
];

export function WorkSection() {
  const prefs = usePrefs();
  const { work, code } = prefs;
  const toggle = (kind: WorkKind) =>
    setPrefs({ work: work.includes(kind) ? work.filter((k) => k !== kind) : [...work, kind] });
  return (
    <Block>
      <div className="choices" role="group" aria-label="What your classes ask you to do">
        {kinds.map(([kind, title, caption]) => (
          <ChoiceRow
            key={kind}
            multiple
            title={title}
            caption={caption}
            checked={work.includes(kind)}
            onChoose={() => toggle(kind)}
          />
        ))}
      </div>
      {codingWork(prefs) && (
        <>
          <p className="kicker" id="code-place">
            Where you write code
          </p>
          <div className="choices" role="radiogroup" aria-labelledby="code-place">
            <ChoiceRow
              title="In Ardel"
              caption="The editor beside the board."
              checked={code === "ardel"}
              onChoose={() => setPrefs({ code: "ardel" })}
            />
            <ChoiceRow
              title="In VS Code"
              caption="I read along from your code folder and leave notes by the line."
              checked={code === "vscode"}
              onChoose={() => setPrefs({ code: "vscode" })}
            />
          </div>
        </>
      )}
    </Block>
  );
}
