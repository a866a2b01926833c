import { codingWork, useApp, usePrefs } from "../../state";
import { Button, Icon } from "../../ui";

export function CourseStep() {
  const prefs = usePrefs();
  const { importing, importError, pickFolder, startIntake } = useApp();
  const makeFolders = prefs.folders === "ardel";
  return (
    <>
      <h1 className="board-display">{importing ? "Reading your folder…" : "Now, your first course"}</h1>
      <div className="drop-zone">
        <Icon name="upload" size="md" />
        <p className="heading">
          {makeFolders ? "Drop an assignment’s files, or a whole course folder" : "Drop your course folder here"}
        </p>
        <p className="caption">
          {`PDF, Word, slides, rubrics${codingWork(prefs) ? ", starter code" : ""}: anything your course gives you`}
        </p>
        <div className="drop-actions">
          {makeFolders ? (
            <>
              <Button variant="primary" icon="file" onClick={() => void startIntake([], null)}>
                Choose files
              </Button>
              <Button icon="folder" loading={importing} onClick={() => void pickFolder()}>
                Use a course folder I have
              </Button>
            </>
          ) : (
            <Button variant="primary" icon="folder" loading={importing} onClick={() => void pickFolder()}>
              Choose a folder
            </Button>
          )}
        </div>
      </div>
      {makeFolders && (
        <p className="caption">I’ll ask which class the files are for and make its folder. Your originals stay put.</p>
      )}
      {importError && (
        <p className="field-msg" role="alert">
          <Icon name="x" />
          {importError}
        </p>
      )}
    </>
  );
}
