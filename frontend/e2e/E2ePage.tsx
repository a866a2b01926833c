import type { WorkNote } from "../api";
import type { Route } from "../state";
import { sampleBlocks } from "../board/contract/sample_blocks";
import { BoardColumn } from "../board/render";
import { FileViewer } from "../viewers";
import { useCourseFile } from "./course_file";
import { HomeTimings } from "./home_timings";
import { RoutedApp } from "./RoutedApp";
import { BoardSplit, BoardTimings, DocxTimings } from "./timings";
import { ToolsView } from "./ToolsView";
import "./tools_view.css";

/**
 * `?view=board`, `?view=file&name=…&notes=[…]`, `?view=tools&assignment=…`, `?view=bench-board`,
 * `?view=bench-board-split`, `?view=bench-docx&name=…`, `?view=bench-home`, or `?view=app&route={…}` (the whole app
 * at a route; with `&last=<item key>` the session board is timed until that item shows, see
 * `probeSessionBoard`).
 */
export function E2ePage({ query }: { query: URLSearchParams }) {
  const view = query.get("view");
  if (view === "app") return <RoutedApp route={JSON.parse(query.get("route") ?? "{}") as Route} />;
  return (
    <div
      className="e2e-page"
      style={{ padding: "var(--s5)", height: "100vh", boxSizing: "border-box", overflow: "auto" }}
    >
      {view === "board" && <BoardColumn blocks={Object.values(sampleBlocks)} />}
      {view === "file" && (
        <CourseFileView name={query.get("name") ?? ""} notes={JSON.parse(query.get("notes") ?? "[]") as WorkNote[]} />
      )}
      {view === "tools" && <ToolsView query={query} />}
      {view === "bench-board" && <BoardTimings />}
      {view === "bench-board-split" && <BoardSplit />}
      {view === "bench-docx" && <DocxTimings name={query.get("name") ?? ""} />}
      {view === "bench-home" && <HomeTimings />}
    </div>
  );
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
