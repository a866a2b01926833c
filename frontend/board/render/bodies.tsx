import { useContext } from "react";
import {
  openSourceEvent,
  type BlockEvent,
  type DiagramBlock,
  type ExerciseBlock,
  type ExplanationBlock,
  type MathBlock,
  type NoteBlock,
  type SourceBlock,
  type SourceKind,
} from "../contract";
import { openUrl } from "../../api";
import { Button, Icon, type IconName } from "../../ui";
import { DiagramFigure } from "./DiagramFigure";
import { photoActionContext } from "./photo_action";
import { InlineText, RichText } from "./RichText";
import { Tex } from "./Tex";

function Title({ title }: { title?: string }) {
  return title ? <h3 className="board-title">{title}</h3> : null;
}

export function ExplanationBody({ block }: { block: ExplanationBlock }) {
  return (
    <>
      <Title title={block.title} />
      <RichText text={block.body} className="board-prose" />
    </>
  );
}

export function MathBody({ block }: { block: MathBlock }) {
  return (
    <>
      <Title title={block.title} />
      <ol className="math-steps">
        {block.steps.map((step, i) => (
          <li key={i} className={step.highlight ? "math-step is-highlight" : "math-step"}>
            <Tex latex={step.latex} display />
            {step.note && <span className="math-note hand">{step.note}</span>}
          </li>
        ))}
      </ol>
    </>
  );
}

export function DiagramBody({ block }: { block: DiagramBlock }) {
  return (
    <>
      <Title title={block.title} />
      <DiagramFigure block={block} />
    </>
  );
}

const exerciseCaption = {
  math: "Work it on paper, then type your answer in the chat or send a photo of your working.",
  code: "In an assignment session, use Your code above to open your folder in VS Code. Save your work there, return here, and choose “I’ve saved my work — check files”. Otherwise, write it in your editor and paste your work into the chat.",
};

export function ExerciseBody({ block }: { block: ExerciseBlock }) {
  const sendPhoto = useContext(photoActionContext);
  const onPaper = block.language === "math";
  return (
    <>
      <h3 className="board-title">{block.title}</h3>
      <RichText text={block.prompt} className="board-prose" />
      {block.starter !== undefined && block.starter !== "" && (
        <ol className="exercise-starter">
          {block.starter.split("\n").map((line, i) => (
            <li key={i}>
              <span className="line-number">{i + 1}</span>
              <code>{line === "" ? " " : line}</code>
            </li>
          ))}
        </ol>
      )}
      <ul className="exercise-checks">
        {block.checks.map((check, i) => (
          <li key={i}>
            <span className="hollow-dot" aria-hidden="true" />
            <InlineText text={check} />
          </li>
        ))}
      </ul>
      {onPaper && sendPhoto && (
        <Button icon="camera" onClick={sendPhoto}>
          Send a photo of my working
        </Button>
      )}
      <p className="caption">{onPaper ? exerciseCaption.math : exerciseCaption.code}</p>
    </>
  );
}

const sourceIcons: Record<SourceKind, IconName> = {
  book: "book",
  web: "external",
  course: "file",
  video: "play",
  paper: "file",
};

function parsedUrl(url: string): URL | undefined {
  try {
    return new URL(url);
  } catch {
    return undefined;
  }
}

/** Links the model wrote open only on the web. */
const opensOnTheWeb = (url: URL | undefined) => url?.protocol === "http:" || url?.protocol === "https:";

export function SourceBody({ block, emit }: { block: SourceBlock; emit: (event: BlockEvent) => void }) {
  const url = block.url === undefined ? undefined : parsedUrl(block.url);
  const open = () => {
    emit(openSourceEvent(block.id));
    void openUrl(block.url!).catch(() => undefined);
  };
  return (
    <div className="source">
      <span className="source-icon">
        <Icon name={sourceIcons[block.kind]} size="md" />
      </span>
      <div className="source-body">
        <h3 className="board-title">{block.title}</h3>
        <p className="caption">
          {block.citation}
          {block.url !== undefined && ` · ${url?.host || block.url}`}
        </p>
        {block.quote && <p className="source-quote hand">“{block.quote}”</p>}
      </div>
      {opensOnTheWeb(url) && (
        <Button variant="quiet" icon="external" onClick={open}>
          Open
        </Button>
      )}
    </div>
  );
}

export function NoteBody({ block }: { block: NoteBlock }) {
  if (block.tone === "praise") {
    return (
      <p className="note-praise">
        <span className="ok-icon">
          <Icon name="check" />
        </span>{" "}
        <strong>{block.file}</strong> {block.text}
      </p>
    );
  }
  return (
    <div className="fix-box note-fix">
      <p>
        <Icon name="file" /> <strong>{block.file}</strong>
        {block.line !== undefined && ` · line ${block.line}`}
      </p>
      <p className="hand note-text">{block.text}</p>
    </div>
  );
}
