// The assignment's linked code or work folder, with the buttons that open, change, unlink or
// make it.
import { useEffect, useRef, useState } from "react";
import { errorText, workApi } from "../../../api";
import { codingWork, useApp, usePrefs } from "../../../state";
import { Block, Button, Icon, passFocus } from "../../../ui";
import { pickWorkFolder } from "./pick_work_folder";

export interface WorkFolderPanelProps {
  assignmentId: number;
  /** The Session screen's work check; the check button shows only with it. */
  onCheck?: () => void;
  /** A work check runs: the open and check buttons wait. */
  checking?: boolean;
}

/** What a folder action leaves: the linked folder (a path, or null for none), or no change. */
const unchanged = Symbol("unchanged");
type Outcome = string | null | typeof unchanged;

export function WorkFolderPanel({ assignmentId, onCheck, checking = false }: WorkFolderPanelProps) {
  const { toast, modelVersion, bumpModel } = useApp();
  const prefs = usePrefs();
  const code = codingWork(prefs);
  // The linked folder with the assignment it belongs to, so another assignment's never shows.
  const [linked, setLinked] = useState<{ of: number; path: string | null } | null>(null);
  const [busy, setBusy] = useState(false);
  const current = useRef(assignmentId);
  current.current = assignmentId;

  useEffect(() => {
    let live = true;
    workApi.codeFolder(assignmentId).then(
      (path) => live && setLinked({ of: assignmentId, path }),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [assignmentId, modelVersion]);

  const perform = async (action: () => Promise<Outcome>) => {
    const from = document.activeElement;
    const panel = from?.closest(".work-folder");
    setBusy(true);
    try {
      const outcome = await action();
      if (outcome !== unchanged && current.current === assignmentId) {
        setLinked({ of: assignmentId, path: outcome });
        bumpModel();
        // The pressed button gives way to the other state's: the focus goes to its first one.
        passFocus(() => panel?.querySelector<HTMLElement>(".work-row button:enabled") ?? null, from, { done: true });
      }
    } catch (failure) {
      toast(errorText(failure), "error");
    } finally {
      setBusy(false);
    }
  };
  const run = (action: () => Promise<Outcome>) => void perform(action);
  const pick = () => run(async () => (await pickWorkFolder(assignmentId)) ?? unchanged);

  if (linked?.of !== assignmentId) return null;
  const folder = linked.path;
  const offerDraft = !code || prefs.work.includes("writing");
  return (
    <Block kicker={code ? "Your code" : "Your work"} className="work-folder">
      {folder !== null ? (
        <>
          <p className="work-folder-path mono" title={folder}>
            <Icon name="folder" />
            <span>
              <bdi dir="ltr">{folder}</bdi>
            </span>
          </p>
          <p className="caption">
            {code ? "Write and save your files in this folder." : "Save your drafts and answers in this folder."}
            {" Then return here to have the ardel read them."}
          </p>
          <div className="work-row">
            {code && (
              <Button
                icon="external"
                disabled={busy || checking}
                onClick={() => run(async () => (await workApi.openEditor(assignmentId), unchanged))}
              >
                Open in VS Code
              </Button>
            )}
            {offerDraft && (
              <Button
                icon="file"
                disabled={busy || checking}
                onClick={() => run(async () => (await workApi.openDraft(assignmentId), unchanged))}
              >
                Open my draft
              </Button>
            )}
            <Button variant="quiet" disabled={busy} onClick={pick}>
              Change
            </Button>
            <Button
              variant="quiet"
              disabled={busy}
              onClick={() => run(async () => (await workApi.unlink(assignmentId), null))}
            >
              Unlink
            </Button>
          </div>
          {onCheck && (
            <div className="work-row">
              <Button variant="primary" icon="search" disabled={busy || checking} onClick={onCheck}>
                I’ve saved my work — check files
              </Button>
            </div>
          )}
        </>
      ) : (
        <>
          <p className="caption">
            {"Tell me where you "}
            {code ? "write the code" : "keep your drafts and answers"}
            {" and I’ll read it as you go — read-only, never changed."}
          </p>
          <div className="work-row">
            <Button
              icon="plus"
              disabled={busy}
              onClick={() => run(() => workApi.make(assignmentId, code ? null : "My work"))}
            >
              {code ? "Make a code folder" : "Make a work folder"}
            </Button>
            <Button variant="quiet" icon="folder" disabled={busy} onClick={pick}>
              Pick a folder
            </Button>
          </div>
        </>
      )}
    </Block>
  );
}
