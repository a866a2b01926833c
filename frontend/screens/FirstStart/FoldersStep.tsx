import { codingWork, setPrefs, usePrefs } from "../../state";
import { Icon } from "../../ui";
import { useClassBase } from "../shared/ClassBase";
import { exampleFolders } from "./example_folders";
import { PickCard } from "./PickCard";

function FolderTree({ base, course, assignment }: { base: string; course: string; assignment: string }) {
  return (
    <span className="folder-tree mono">
      {`${base}\n└ ${course}\n  └ ${assignment}\n`}
      <span className="new">{"    ├ Brief · copies of what you dropped\n    └ My work · where you work"}</span>
    </span>
  );
}

export function FoldersStep() {
  const prefs = usePrefs();
  const base = useClassBase(prefs.folderBase);
  const [course, assignment] = exampleFolders(prefs.work);
  return (
    <>
      <h1 className="board-display">Where should your course files live?</h1>
      <div className="pick-grid two">
        <PickCard
          title="Make folders for me"
          icon="folder"
          tag="Recommended"
          selected={prefs.folders === "ardel"}
          onPick={() => setPrefs({ folders: "ardel" })}
        >
          <span className="body">
            I’ll keep a folder for each class and assignment, and copy in the files you give me. Your originals stay
            where they are.
          </span>
          <FolderTree base={base} course={course} assignment={assignment} />
        </PickCard>
        <PickCard
          title="I keep my own folders"
          icon="book"
          selected={prefs.folders === "own"}
          onPick={() => setPrefs({ folders: "own" })}
        >
          <span className="body">
            You point me at each class’s folder. When you add an assignment, I’ll copy its files into the folder you
            pick.
            {codingWork(prefs) && " Code can live anywhere, even a git repo."}
          </span>
        </PickCard>
      </div>
      <p className="caption with-icon">
        <Icon name="lock" />
        Either way, I can make folders and copy in files you give me. I never edit or delete anything, even in folders I
        made.
      </p>
    </>
  );
}
