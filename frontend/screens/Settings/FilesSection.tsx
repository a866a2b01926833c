import { errorText, openDialog } from "../../api";
import { pathsOf, setPrefs, useApp, usePrefs } from "../../state";
import { Block, Button } from "../../ui";
import { useClassBase } from "../shared/ClassBase";
import { ChoiceRow } from "./ChoiceRow";

export function FilesSection() {
  const { folders, folderBase } = usePrefs();
  const base = useClassBase(folderBase);
  const { toast } = useApp();

  const changeWhere = async () => {
    const [chosen] = pathsOf(
      await openDialog({ title: "Where should Ardel keep your class folders?", directory: true }),
    );
    if (chosen !== undefined) setPrefs({ folderBase: chosen });
  };

  return (
    <Block>
      <div className="choices" role="radiogroup" aria-label="Course folders">
        <ChoiceRow
          title="Make folders for me"
          caption={`New classes go in ${base}, each assignment with a Brief and a My work folder.`}
          checked={folders === "ardel"}
          onChoose={() => setPrefs({ folders: "ardel" })}
        />
        <ChoiceRow
          title="I keep my own folders"
          caption="I’ll ask for a folder each time you add a class."
          checked={folders === "own"}
          onChoose={() => setPrefs({ folders: "own" })}
        />
      </div>
      {folders === "ardel" && (
        <div className="row-actions">
          <Button
            variant="quiet"
            icon="folder"
            onClick={() => void changeWhere().catch((failure: unknown) => toast(errorText(failure), "error"))}
          >
            Change where
          </Button>
          {folderBase !== null && (
            <Button variant="quiet" onClick={() => setPrefs({ folderBase: null })}>
              Back to Documents
            </Button>
          )}
        </div>
      )}
      <p className="caption">Switching won’t move classes you already have. I never edit or delete your files.</p>
    </Block>
  );
}
