// Speed runs in the real program: a board of 300 blocks and a large Word document, each
// timed from mounting until it has settled, against the same text as plain paragraphs; and
// the board's parts timed alone.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import katex from "katex";
import { coursesApi, type CourseFile } from "../api";
import { sampleBlocks } from "../board/contract/sample_blocks";
import { BoardColumn, splitMath } from "../board/render";
import { drawMermaid } from "../board/render/mermaid_runtime";
import { sanitiseMermaidSvg } from "../board/render/sanitise";
import { FileViewer } from "../viewers";
import { useCourseFile } from "./course_file";
import JSZip from "jszip";

const WORD = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/**
 * Mounts `content` in a fresh element and checks each milestone every frame; answers, for
 * each, the milliseconds until it had held for two frames (laid out and painted). `step`
 * runs once a frame before the checks, with the milestones reached so far.
 */
async function timeMilestones<Name extends string>(
  host: HTMLElement,
  content: ReactNode,
  milestones: Record<Name, (root: HTMLElement) => boolean>,
  step?: (root: HTMLElement, reached: Partial<Record<Name, number>>) => void,
): Promise<Record<Name, number>> {
  const names = Object.keys(milestones) as Name[];
  const element = document.createElement("div");
  host.replaceChildren(element);
  const start = performance.now();
  const root = createRoot(element);
  root.render(content);
  const heldAt: Partial<Record<Name, number>> = {};
  const reached: Partial<Record<Name, number>> = {};
  for (let count = 0; names.some((name) => reached[name] === undefined); count++) {
    await frame();
    step?.(element, reached);
    for (const name of names) {
      if (heldAt[name] === undefined && milestones[name](element)) heldAt[name] = count;
      if (reached[name] === undefined && heldAt[name] !== undefined && count - heldAt[name] >= 2)
        reached[name] = performance.now() - start;
    }
  }
  root.unmount();
  return reached as Record<Name, number>;
}

/** Mounts `content` in a fresh element, waits until `settled` holds after two frames, and answers the milliseconds. */
export async function timeMount(
  host: HTMLElement,
  content: ReactNode,
  settled: (root: HTMLElement) => boolean,
): Promise<number> {
  return (await timeMilestones(host, content, { settled })).settled;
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

export function Report({ figures }: { figures: Record<string, number> | null }) {
  useEffect(() => {
    if (figures) (window as unknown as { __e2eTimings: unknown }).__e2eTimings = figures;
  }, [figures]);
  return <pre className="e2e-timings">{figures ? JSON.stringify(figures, null, 1) : "timing…"}</pre>;
}

export const RUNS = 3;
export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const scrollerOf = (element: HTMLElement) => element.closest<HTMLElement>(".e2e-page")!;

/** The blocks whose top is inside the scroller's view. */
function blocksInView(root: HTMLElement): Element[] {
  const bottom = scrollerOf(root).getBoundingClientRect().bottom;
  return [...root.querySelectorAll(".board-column > *")].filter((block) => block.getBoundingClientRect().top < bottom);
}

const board = {
  /** The blocks of the first screen are drawn, their diagrams too. */
  firstScreen: (root: HTMLElement) => {
    const shown = blocksInView(root);
    return shown.length > 0 && shown.every((block) => block.querySelector(".mermaid-wait") === null);
  },
  /** Every block is drawn, all ten diagrams too. */
  allDrawn: (root: HTMLElement) =>
    root.querySelectorAll(".board-column > *").length > 0 && root.querySelector(".mermaid-wait") === null,
};

/** Brings the first diagram still waiting into view, as a student going to it would, and keeps it there until it is drawn. */
function visitDiagrams(root: HTMLElement) {
  const waiting = root.querySelector(".mermaid-wait");
  if (!waiting) return;
  const view = scrollerOf(root).getBoundingClientRect();
  const at = waiting.getBoundingClientRect();
  if (at.bottom <= view.top || at.top >= view.bottom) waiting.scrollIntoView({ block: "center" });
}

export function BoardTimings() {
  const host = useRef<HTMLDivElement>(null);
  const [figures, setFigures] = useState<Record<string, number> | null>(null);
  useEffect(() => {
    const blocks = mixedBoard();
    const texts = blocks.map((block) => textsOf(block).join(" "));
    void (async () => {
      const plain: number[] = [];
      const first: number[] = [];
      const all: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        scrollerOf(host.current!).scrollTop = 0;
        plain.push(
          await timeMount(
            host.current!,
            <Paragraphs texts={texts} />,
            (root) => root.querySelectorAll("p").length === texts.length,
          ),
        );
        scrollerOf(host.current!).scrollTop = 0;
        const times = await timeMilestones(host.current!, <BoardColumn blocks={blocks} />, board, (root, reached) => {
          if (reached.firstScreen !== undefined) visitDiagrams(root);
        });
        first.push(times.firstScreen);
        all.push(times.allDrawn);
      }
      setFigures({
        blocks: blocks.length,
        plainMs: median(plain),
        firstScreenMs: median(first),
        boardMs: median(all),
        firstBoardMs: all[0],
        firstScreenRatio: median(first) / median(plain),
        ratio: median(all) / median(plain),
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

/** The TeX strings the board typesets as it first shows (answers and backs stay hidden). */
function formulasOf(blocks: unknown[]): { latex: string; display: boolean }[] {
  return blocks.flatMap((block) => {
    const b = block as Record<string, unknown>;
    if (b.type === "math") return (b.steps as { latex: string }[]).map(({ latex }) => ({ latex, display: true }));
    const shown = [
      b.body,
      b.question,
      b.front,
      ...((b.choices as { text: string }[] | undefined) ?? []).map((choice) => choice.text),
    ];
    return shown
      .filter((text): text is string => typeof text === "string")
      .flatMap((text) => splitMath(text))
      .filter((part) => part.kind !== "text")
      .map((part) => ({ latex: part.value, display: part.kind === "display" }));
  });
}

async function timed(work: () => unknown): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

/** Where the board's time goes: its parts timed alone, each a median of three runs. */
export function BoardSplit() {
  const host = useRef<HTMLDivElement>(null);
  const [figures, setFigures] = useState<Record<string, number> | null>(null);
  useEffect(() => {
    const blocks = mixedBoard();
    const diagrams = blocks.filter((block) => (block as { kind?: string }).kind === "mermaid");
    const others = blocks.filter((block) => !diagrams.includes(block));
    const sources = diagrams.map((block) => (block as { source: string }).source);
    const texts = blocks.map((block) => textsOf(block).join(" "));
    const formulas = formulasOf(blocks);
    const settled = (root: HTMLElement) =>
      root.querySelectorAll(".board-column > *").length > 0 && root.querySelector(".mermaid-wait") === null;
    const runs: Record<string, number[]> = {};
    const add = (name: string, ms: number) => (runs[name] ??= []).push(ms);
    void (async () => {
      // mermaid's first load is timed once, apart: later runs find it loaded.
      add("mermaidLoadMs", await timed(() => drawMermaid("graph TD; A-->B")));
      for (let run = 0; run < RUNS; run++) {
        const root = host.current!;
        add(
          "plainMs",
          await timeMount(root, <Paragraphs texts={texts} />, (r) => r.querySelectorAll("p").length === texts.length),
        );
        add(
          "renderCommitMs",
          await timed(() => {
            const element = document.createElement("div");
            root.replaceChildren(element);
            const board = createRoot(element);
            flushSync(() => board.render(<BoardColumn blocks={others} />));
            board.unmount();
          }),
        );
        add("noDiagramsMs", await timeMount(root, <BoardColumn blocks={others} />, settled));
        scrollerOf(root).scrollTop = 0;
        const alone = await timeMilestones(root, <BoardColumn blocks={diagrams} />, { settled }, visitDiagrams);
        add("diagramsAloneMs", alone.settled);
        add(
          "katexMs",
          await timed(() =>
            formulas.forEach(({ latex, display }) =>
              katex.renderToString(latex, {
                displayMode: display,
                throwOnError: false,
                trust: false,
                strict: "ignore",
                output: "html",
              }),
            ),
          ),
        );
        root.replaceChildren();
        const svgs: string[] = [];
        add(
          "mermaidEmptyPageMs",
          await timed(async () => {
            for (const source of sources) svgs.push(await drawMermaid(source));
          }),
        );
        add("sanitiseMs", await timed(() => svgs.forEach((svg) => sanitiseMermaidSvg(svg))));
        const element = document.createElement("div");
        root.replaceChildren(element);
        const board = createRoot(element);
        flushSync(() => board.render(<BoardColumn blocks={others} />));
        add(
          "mermaidBesideBoardMs",
          await timed(async () => {
            for (const source of sources) await drawMermaid(source);
          }),
        );
        board.unmount();
      }
      setFigures({
        formulas: formulas.length,
        diagrams: sources.length,
        ...Object.fromEntries(Object.entries(runs).map(([name, values]) => [name, median(values)])),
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
