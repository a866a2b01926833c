import { Component, memo, useCallback, useMemo, useRef, type ReactNode } from "react";
import { Block as Frame } from "../../ui";
import { blockSchema, type Block, type BlockEvent } from "../contract";
import { DiagramBody, ExerciseBody, ExplanationBody, MathBody, NoteBody, SourceBody } from "./bodies";
import { FlashcardBody } from "./FlashcardBody";
import { HintBody } from "./HintBody";
import { useKeptPlace } from "./kept_place";
import { QuizBody } from "./QuizBody";

export type EmitEvent = (event: BlockEvent) => void;

function kicker(block: Block): [string, string] {
  switch (block.type) {
    case "explanation":
      return ["On the board", ""];
    case "math":
      return ["Worked through", ""];
    case "diagram":
      return ["Sketch", ""];
    case "quiz":
      return block.mode === "check" ? ["Your turn", "no score, just checking"] : ["Practice question", ""];
    case "flashcard":
      return ["Flashcard", ""];
    case "exercise":
      return ["Exercise", block.language === "math" ? "on paper" : block.language];
    case "hint":
      return ["Hint", ""];
    case "source":
      return ["Source", ""];
    case "note":
      return ["Note on your work", ""];
  }
}

function Body({ block, emit }: { block: Block; emit: EmitEvent }) {
  switch (block.type) {
    case "explanation":
      return <ExplanationBody block={block} />;
    case "math":
      return <MathBody block={block} />;
    case "diagram":
      return <DiagramBody block={block} />;
    case "quiz":
      return <QuizBody block={block} emit={emit} />;
    case "flashcard":
      return <FlashcardBody block={block} emit={emit} />;
    case "exercise":
      return <ExerciseBody block={block} />;
    case "hint":
      return <HintBody block={block} emit={emit} />;
    case "source":
      return <SourceBody block={block} emit={emit} />;
    case "note":
      return <NoteBody block={block} />;
  }
}

/** What stands in for a block that is outside the contract or failed to draw. */
export function BlockPlaceholder() {
  return (
    <Frame className="board-block is-unreadable">
      <p className="status-line bad">I couldn't show this block.</p>
    </Frame>
  );
}

/** Keeps one block's failure inside its frame, so the rest of the board stays. */
class BlockBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? <BlockPlaceholder /> : this.props.children;
  }
}

export interface BoardBlockProps {
  block: unknown;
  emit: EmitEvent;
  /** Position on the board: the arrival is delayed by 60 ms a place, up to the ninth. */
  index?: number;
}

/** One framed block, checked against the block contract before it is drawn. */
export function BoardBlock({ block, emit, index = 0 }: BoardBlockProps) {
  const checked = useMemo(() => blockSchema.safeParse(block), [block]);
  if (!checked.success) return <BlockPlaceholder />;
  const valid = checked.data;
  const [title, aside] = kicker(valid);
  return (
    <BlockBoundary>
      <Frame
        kicker={title}
        aside={aside || undefined}
        className={`board-block is-${valid.type}`}
        style={{ animationDelay: `${Math.min(index, 8) * 60}ms` }}
      >
        <Body block={valid} emit={emit} />
      </Frame>
    </BlockBoundary>
  );
}

/** The same block as before: the very value, or one of the same JSON (a redraw from a fresh reply). */
function sameBlock(before: unknown, after: unknown): boolean {
  if (before === after) return true;
  try {
    return JSON.stringify(before) === JSON.stringify(after);
  } catch {
    return false;
  }
}

/** A block drawn again only when its value, its handler or its arrival delay changed. */
const SettledBlock = memo(
  BoardBlock,
  (before, after) =>
    before.emit === after.emit &&
    Math.min(before.index ?? 0, 8) === Math.min(after.index ?? 0, 8) &&
    sameBlock(before.block, after.block),
);

/** Keys by block id; a repeated or missing id falls back to the position, so keys stay unique. */
function keysOf(blocks: unknown[]): string[] {
  const seen = new Set<string>();
  return blocks.map((block, index) => {
    const id = (block as { id?: unknown } | null)?.id;
    const key = typeof id === "string" && !seen.has(`id:${id}`) ? `id:${id}` : `at:${index}`;
    seen.add(key);
    return key;
  });
}

/**
 * The board's blocks in order, keyed by id so a redraw keeps each block's state; a redraw
 * draws only the blocks that changed, and blocks above the view that change height leave
 * the view where it was.
 */
export function BoardColumn({ blocks, onEvent }: { blocks: unknown; onEvent?: EmitEvent }) {
  const column = useRef<HTMLDivElement>(null);
  useKeptPlace(column);
  // One handler for the blocks' whole life, passing each event to the screen's latest one.
  const handler = useRef(onEvent);
  handler.current = onEvent;
  const emit = useCallback<EmitEvent>((event) => handler.current?.(event), []);
  return (
    <div ref={column} className="board-column">
      {Array.isArray(blocks) ? (
        keysOf(blocks).map((key, index) => (
          <SettledBlock key={key} block={(blocks as readonly unknown[])[index]} emit={emit} index={index} />
        ))
      ) : (
        <BlockPlaceholder />
      )}
    </div>
  );
}
