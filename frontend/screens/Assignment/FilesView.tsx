// The Files tab: the assignment's files and the student's work files, one open in the viewer
// with the review notes beside the lines they are about.
import { useEffect, useRef, useState } from "react";
import {
  coursesApi,
  workApi,
  type Course,
  type CourseFile,
  type CourseModelAssignment,
  type WorkFileSummary,
  type WorkNote,
} from "../../api";
import { useApp } from "../../state";
import { Block, EmptyState, Icon } from "../../ui";
import { FileViewer } from "../../viewers";
import { AssignmentQuestions } from "./AssignmentQuestions";
import { fileKindIcons, splitFirst, workFileAsFile, workFileLabel } from "./work_files";
import { RowList } from "./RowList";
import { SidePanels } from "./SidePanels";
import { useOpenNotes } from "../shared/WorkPanels";

export interface FilesViewProps {
  course: Course;
  assignmentId: number | null;
  fileId?: number;
  info: CourseModelAssignment | null;
  /** The assignment's folder, the list's kicker. */
  folder: string | null;
  focus: WorkNote | null;
  onFocus: (note: WorkNote | null) => void;
}

function NoteCount({ count, otherwise }: { count: number; otherwise: string | number }) {
  return count > 0 ? <span className="is-due num">{count}</span> : <span className="caption">{otherwise}</span>;
}

export function FilesView({ course, assignmentId, fileId, info, folder, focus, onFocus }: FilesViewProps) {
  const { modelVersion } = useApp();
  const [files, setFiles] = useState<CourseFile[]>([]);
  // The work files wait for the list: their folder scan holds the catalogue the list reads.
  const [filesListed, setFilesListed] = useState(false);
  const [selectedId, setSelectedId] = useState<number | null>(fileId ?? null);
  const notes = useOpenNotes(assignmentId)[0] ?? [];
  const [workFiles, setWorkFiles] = useState<WorkFileSummary[]>([]);
  const [workPath, setWorkPath] = useState<string | null>(null);
  const selected = useRef(selectedId);
  selected.current = selectedId;

  useEffect(() => {
    let live = true;
    // A list asked for again holds the work files back too, so they are asked for once, with it.
    setFilesListed(false);
    coursesApi.listFiles(course.id, assignmentId).then(
      (listed) => {
        if (!live) return;
        const kept = assignmentId === null ? listed.filter((file) => file.assignmentId === null) : listed;
        setFiles(kept);
        setFilesListed(true);
        const noted = focus ? kept.find((file) => file.relPath === focus.relPath) : undefined;
        const still = kept.find((file) => file.id === selected.current);
        setSelectedId((noted ?? still ?? kept[0])?.id ?? null);
        // A note on a course file shows that file, even while a work file is shown.
        if (noted) setWorkPath(null);
      },
      () => {
        if (live) setFilesListed(true);
      },
    );
    return () => {
      live = false;
    };
  }, [course.id, course.fileCount, assignmentId, focus]);

  useEffect(() => {
    if (assignmentId === null || !filesListed) return;
    let live = true;
    const coursePaths = new Set(files.map((file) => file.relPath));
    void workApi
      .files(assignmentId)
      .catch(() => [] as WorkFileSummary[])
      .then((summaries) => {
        if (!live) return;
        const own = summaries.filter((summary) => !coursePaths.has(summary.relPath));
        setWorkFiles(own);
        if (focus && own.some((summary) => summary.relPath === focus.relPath)) setWorkPath(focus.relPath);
      });
    return () => {
      live = false;
    };
  }, [assignmentId, filesListed, files, modelVersion, focus]);

  const notesOn = (relPath: string) => notes.filter((note) => note.relPath === relPath);
  const courseFile = files.find((file) => file.id === selectedId) ?? null;
  const shown =
    workPath !== null && assignmentId !== null ? workFileAsFile(course.id, assignmentId, workPath) : courseFile;
  const load = workPath !== null && assignmentId !== null ? () => workApi.fileText(assignmentId, workPath) : undefined;
  const workFolderName = workFiles.length > 0 ? splitFirst(workFiles[0].relPath)[0] : "";

  return (
    <div className={assignmentId !== null ? "assignment-cols files-cols" : "assignment-cols files-cols no-side"}>
      <Block kicker={folder ?? "Course folder"} className="file-list scrolling" data-tip="files">
        <RowList
          label="Files"
          count={files.length}
          keyOf={(at) => files[at].id}
          current={workPath === null ? files.findIndex((file) => file.id === selectedId) : -1}
          row={(at, rowProps) => {
            const file = files[at];
            const isSelected = workPath === null && file.id === selectedId;
            return (
              <button
                type="button"
                {...rowProps}
                className={isSelected ? "list-row is-selected" : "list-row"}
                aria-current={isSelected ? "true" : undefined}
                onClick={() => {
                  setSelectedId(file.id);
                  setWorkPath(null);
                  onFocus(null);
                }}
              >
                <Icon name={fileKindIcons[file.kind]} />
                <span className="file-name">{file.name}</span>
                <NoteCount count={notesOn(file.relPath).length} otherwise={file.ext} />
              </button>
            );
          }}
        />
        {workFiles.length > 0 && (
          <>
            <h3 className="kicker work-kicker">Your code · {workFolderName}</h3>
            <RowList
              label="Your work files"
              count={workFiles.length}
              keyOf={(at) => workFiles[at].relPath}
              current={workPath === null ? -1 : workFiles.findIndex((summary) => summary.relPath === workPath)}
              row={(at, rowProps) => {
                const summary = workFiles[at];
                const isSelected = summary.relPath === workPath;
                const label = workFileLabel(summary.relPath);
                return (
                  <button
                    type="button"
                    {...rowProps}
                    className={isSelected ? "list-row is-selected" : "list-row"}
                    aria-current={isSelected ? "true" : undefined}
                    title={summary.relPath}
                    onClick={() => {
                      setWorkPath(summary.relPath);
                      onFocus(null);
                    }}
                  >
                    <Icon name="file" />
                    <span className="file-name">
                      {label.name}
                      {label.folder && <span className="caption file-folder">{label.folder}</span>}
                    </span>
                    <NoteCount count={notesOn(summary.relPath).length} otherwise={summary.lines} />
                  </button>
                );
              }}
            />
          </>
        )}
      </Block>
      <div className="viewer-col">
        {shown ? (
          <FileViewer
            file={shown}
            notes={notesOn(shown.relPath)}
            focusLine={focus && focus.relPath === shown.relPath ? focus.line : null}
            load={load}
          />
        ) : (
          <Block>
            <EmptyState title="This folder is empty">Add files to it and rescan the course.</EmptyState>
          </Block>
        )}
      </div>
      {assignmentId !== null && (
        <div className="side-col scrolling">
          {info?.read && <AssignmentQuestions info={info} />}
          <SidePanels assignmentId={assignmentId} onOpen={onFocus} selected={focus?.id ?? null} />
        </div>
      )}
    </div>
  );
}
