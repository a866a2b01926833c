// The read-only view of one course file or work file, picked by its kind and extension.
import { useEffect, useRef, useState } from "react";
import { coursesApi, errorText, showInFolder, type CourseFile, type TextLines, type WorkNote } from "../api";
import { Button, EmptyState, fileSize, Icon, Pill, timeAgo } from "../ui";
import { DocxView } from "./DocxView";
import { Skeleton } from "./Skeleton";
import { isProse, TextView } from "./TextView";

/** The file to show; a work file has id -1, kind "text" and a loader of its text. */
export type ViewedFile = Pick<CourseFile, "id" | "name" | "ext" | "kind" | "size" | "modified" | "relPath">;

export interface FileViewerProps {
  file: ViewedFile;
  /** The open notes on this file. */
  notes?: readonly WorkNote[];
  /** A line to scroll to. */
  focusLine?: number | null;
  /** Loads the text instead of `read_text_file`. */
  load?: () => Promise<TextLines>;
}

const NO_NOTES: readonly WorkNote[] = [];

export function FileViewer({ file, notes = NO_NOTES, focusLine = null, load }: FileViewerProps) {
  const [text, setText] = useState<TextLines | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const loader = useRef(load);
  loader.current = load;
  const loads = useRef(0);

  useEffect(() => {
    const token = ++loads.current;
    const current = () => loads.current === token;
    setText(null);
    setPreview(null);
    setError(null);
    const fail = (failure: unknown) => current() && setError(errorText(failure));
    if (file.kind === "text") {
      const reading = loader.current ? loader.current() : coursesApi.readTextFile(file.id);
      reading.then((lines) => current() && setText(lines), fail);
    } else if (file.kind === "pdf") {
      // An empty file, or one that is no PDF inside, is refused with a sentence before WebKit sees it.
      coursesApi.pdfUrl(file.id).then((url) => current() && setPreview(url), fail);
    } else if (file.kind === "image") {
      coursesApi.previewUrl(file.id).then((url) => current() && setPreview(url), fail);
    }
    const counter = loads;
    return () => {
      // A reply for a file the student moved on from is dropped.
      if (current()) counter.current++;
    };
  }, [file.id, file.kind, file.relPath]);

  const reveal = () => {
    const token = loads.current;
    coursesApi
      .filePath(file.id)
      .then((path) => showInFolder(path))
      .catch((failure: unknown) => loads.current === token && setError(errorText(failure)));
  };

  const ext = file.ext.toLowerCase();
  const view = () => {
    if (error !== null) return <EmptyState title={`Can't show ${file.name}`}>{error}</EmptyState>;
    if (file.kind === "text") {
      return text ? (
        <TextView text={text} notes={notes} focusLine={focusLine} prose={isProse(file.ext)} />
      ) : (
        <Skeleton widths={[70, 50, 60]} />
      );
    }
    if (file.kind === "pdf") {
      return preview ? (
        <iframe className="viewer-pdf" src={preview} title={file.name} />
      ) : (
        <div className="viewer-box" />
      );
    }
    if (ext === "docx") return <DocxView fileId={file.id} onError={setError} notes={notes} focusLine={focusLine} />;
    if (file.kind === "image") {
      return preview ? (
        <div className="viewer-picture">
          <img src={preview} alt={file.name} />
        </div>
      ) : (
        <div className="viewer-box" />
      );
    }
    return (
      <EmptyState
        title={`I can't preview .${file.ext} files yet`}
        action={
          <Button icon="folder" onClick={reveal}>
            Show in folder
          </Button>
        }
      >
        {ext === "doc"
          ? "Old .doc files need Word. Saving it as .docx lets me show it here."
          : "Open it from its folder for now."}
      </EmptyState>
    );
  };

  return (
    <div className="file-viewer">
      <div className="viewer-bar">
        <Pill>
          <b>{file.name}</b>
        </Pill>
        <span className="viewer-readonly caption" title="The ardel never edits your files">
          <Icon name="lock" />
          Read-only
        </span>
        <span className="viewer-spacer" />
        {!load && (
          <>
            <span className="caption">
              {fileSize(file.size)} · {timeAgo(file.modified)}
            </span>
            <Button variant="quiet" icon="folder" onClick={reveal}>
              Show in folder
            </Button>
          </>
        )}
      </div>
      <div className="viewer-body">{view()}</div>
    </div>
  );
}
