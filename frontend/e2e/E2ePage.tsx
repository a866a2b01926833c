import { useEffect, useState } from "react";
import { coursesApi, errorText, type CourseFile, type WorkNote } from "../api";
import { sampleBlocks } from "../board/contract/sample_blocks";
import { BoardColumn } from "../board/render";
import { FileViewer } from "../app/viewers";
import { BoardSplit, BoardTimings, DocxTimings } from "./timings";

/** `?view=board`, `?view=file&name=…&notes=[…]`, `?view=bench-board`, `?view=bench-board-split` or `?view=bench-docx&name=…`. */
export function E2ePage({ query }: { query: URLSearchParams }) {
  const view = query.get("view");
  return (
    <div
      className="e2e-page"
      style={{ padding: "var(--s5)", height: "100vh", boxSizing: "border-box", overflow: "auto" }}
    >
      {view === "board" && <BoardColumn blocks={Object.values(sampleBlocks)} />}
      {view === "file" && (
        <CourseFileView name={query.get("name") ?? ""} notes={JSON.parse(query.get("notes") ?? "[]") as WorkNote[]} />
      )}
      {view === "bench-board" && <BoardTimings />}
      {view === "bench-board-split" && <BoardSplit />}
      {view === "bench-docx" && <DocxTimings name={query.get("name") ?? ""} />}
    </div>
  );
}

/** The first course file of that name, from the imported courses. */
export function useCourseFile(name: string): CourseFile | string | null {
  const [found, setFound] = useState<CourseFile | string | null>(null);
  useEffect(() => {
    (async () => {
      for (const course of await coursesApi.listCourses()) {
        const file = (await coursesApi.listFiles(course.id)).find((candidate) => candidate.name === name);
        if (file) return file;
      }
      return `no course file ${name}`;
    })().then(setFound, (error: unknown) => setFound(errorText(error)));
  }, [name]);
  return found;
}

function CourseFileView({ name, notes }: { name: string; notes: WorkNote[] }) {
  const file = useCourseFile(name);
  if (file === null) return null;
  if (typeof file === "string") return <p className="e2e-error">{file}</p>;
  return (
    <div style={{ height: "100%", maxWidth: 980, margin: "0 auto" }}>
      <FileViewer file={file} notes={notes} />
    </div>
  );
}
