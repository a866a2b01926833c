// Speed runs in the real program: a board of 300 blocks and a large Word document, each
// timed from mounting until it has settled, against the same text as plain paragraphs.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { coursesApi, type CourseFile } from "../api";
import { sampleBlocks } from "../board/contract/sample_blocks";
import { BoardColumn } from "../board/render";
import { FileViewer } from "../app/viewers";
import { useCourseFile } from "./E2ePage";
import JSZip from "jszip";

const WORD = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Mounts `content` in a fresh element, waits until `settled` holds after two frames, and answers the milliseconds. */
async function timeMount(
  host: HTMLElement,
  content: ReactNode,
  settled: (root: HTMLElement) => boolean,
): Promise<number> {
  const element = document.createElement("div");
  host.replaceChildren(element);
  const start = performance.now();
  const root = createRoot(element);
  root.render(content);
  for (;;) {
    await frame();
    if (settled(element)) break;
  }
  await frame();
  await frame();
  const elapsed = performance.now() - start;
  root.unmount();
  return elapsed;
}

/** 300 blocks of every type, ten of them mermaid diagrams. */
function mixedBoard(): unknown[] {
  const others = Object.entries(sampleBlocks)
    .filter(([name]) => name !== "mermaid")
    .map(([, block]) => block);
  const blocks: unknown[] = [];
  for (let i = 0; i < 300; i++) {
    const id = `s${i}-0-b${i}`;
    if (i % 30 === 15)
      blocks.push({
        ...sampleBlocks.mermaid,
        id,
        source: `graph TD; A${i}[Start ${i}]-->B${i}[Step]; B${i}-->C${i}[End]`,
      });
    else blocks.push({ ...(others[i % others.length] as object), id });
  }
  return blocks;
}

/** Every string inside a value, in order. */
function textsOf(value: unknown): string[] {
  if (typeof value === "string") return [value];
  if (Array.isArray(value)) return value.flatMap(textsOf);
  if (value && typeof value === "object") return Object.values(value).flatMap(textsOf);
  return [];
}

function Paragraphs({ texts }: { texts: string[] }) {
  return (
    <div className="board-column">
      {texts.map((text, index) => (
        <p key={index}>{text}</p>
      ))}
    </div>
  );
}

function Report({ figures }: { figures: Record<string, number> | null }) {
  useEffect(() => {
    if (figures) (window as unknown as { __e2eTimings: unknown }).__e2eTimings = figures;
  }, [figures]);
  return <pre className="e2e-timings">{figures ? JSON.stringify(figures, null, 1) : "timing…"}</pre>;
}

const RUNS = 3;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export function BoardTimings() {
  const host = useRef<HTMLDivElement>(null);
  const [figures, setFigures] = useState<Record<string, number> | null>(null);
  useEffect(() => {
    const blocks = mixedBoard();
    const texts = blocks.map((block) => textsOf(block).join(" "));
    const boardSettled = (root: HTMLElement) =>
      root.querySelectorAll(".board-column > *").length > 0 && root.querySelector(".mermaid-wait") === null;
    void (async () => {
      const plain: number[] = [];
      const board: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        plain.push(
          await timeMount(
            host.current!,
            <Paragraphs texts={texts} />,
            (root) => root.querySelectorAll("p").length === texts.length,
          ),
        );
        board.push(await timeMount(host.current!, <BoardColumn blocks={blocks} />, boardSettled));
      }
      setFigures({
        blocks: blocks.length,
        plainMs: median(plain),
        boardMs: median(board),
        firstBoardMs: board[0],
        ratio: median(board) / median(plain),
      });
    })();
  }, []);
  return (
    <>
      <Report figures={figures} />
      <div ref={host} />
    </>
  );
}

export function DocxTimings({ name }: { name: string }) {
  const file = useCourseFile(name);
  return typeof file === "object" && file !== null ? <DocxRun file={file} /> : <Report figures={null} />;
}

function DocxRun({ file }: { file: CourseFile }) {
  const host = useRef<HTMLDivElement>(null);
  const [figures, setFigures] = useState<Record<string, number> | null>(null);
  useEffect(() => {
    void (async () => {
      const plain: number[] = [];
      const docx: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        plain.push(
          await timeMount(
            host.current!,
            <PlainText fileId={file.id} />,
            (root) => root.querySelector(".plain-done") !== null,
          ),
        );
        docx.push(
          await timeMount(
            host.current!,
            <FileViewer file={{ ...file, relPath: `${file.relPath}#${run}` }} />,
            (root) =>
              (root.querySelector(".docx-page")?.childElementCount ?? 0) > 0 || root.querySelector(".empty") !== null,
          ),
        );
      }
      setFigures({
        bytes: file.size,
        plainMs: median(plain),
        docxMs: median(docx),
        firstDocxMs: docx[0],
        ratio: median(docx) / median(plain),
      });
    })();
  }, [file]);
  return (
    <>
      <Report figures={figures} />
      <div ref={host} />
    </>
  );
}

/** The same document's paragraphs as plain text: the same bytes, unzipped, each w:p's text. */
function PlainText({ fileId }: { fileId: number }) {
  const [lines, setLines] = useState<string[] | null>(null);
  useEffect(() => {
    (async () => {
      const zip = await JSZip.loadAsync(await coursesApi.readFileBytes(fileId));
      const xml = new DOMParser().parseFromString(
        await zip.file("word/document.xml")!.async("string"),
        "application/xml",
      );
      return [...xml.getElementsByTagNameNS(WORD, "p")].map((p) => p.textContent ?? "");
    })().then(setLines, () => setLines([]));
  }, [fileId]);
  return lines ? (
    <div className="plain-done">
      <Paragraphs texts={lines} />
    </div>
  ) : null;
}
