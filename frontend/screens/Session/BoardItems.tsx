import { memo } from "react";
import type { BoardItem, WorkNote } from "../../api";
import { BoardColumn, type EmitEvent } from "../../board/render";
import { isStudentItem, milestoneCardOf, photosOf, workCheckOf } from "./board_items";
import { MilestoneDoneCard } from "./MilestoneDoneCard";
import { StudentMessage } from "./StudentMessage";
import { WorkCheckCard } from "./WorkCheckCard";

/** The student's own message, on the right. */
export function StudentBubble({
  text,
  photos = [],
  itemKey,
}: {
  text: string;
  photos?: readonly string[];
  itemKey?: string;
}) {
  return (
    <div className="msg me" data-item={itemKey}>
      {photos.length > 0 && (
        <div className="msg-photos">
          {photos.map((url, at) => (
            // The system's own description of a picture of the student's work.
            // eslint-disable-next-line jsx-a11y/img-redundant-alt
            <img key={at} src={url} alt={`Photo ${at + 1} of your work`} />
          ))}
        </div>
      )}
      <StudentMessage text={text} />
    </div>
  );
}

const hasBlocks = (blocks: unknown) => blocks !== null && !(Array.isArray(blocks) && blocks.length === 0);

interface ItemProps {
  item: BoardItem;
  onEvent: EmitEvent;
  onNote: (note: WorkNote) => void;
}

/** One item of the board: the student's bubble, or what the director or a check put there. */
function ItemView({ item, onEvent, onNote }: ItemProps) {
  if (isStudentItem(item))
    return <StudentBubble text={item.student ?? ""} photos={photosOf(item.photos)} itemKey={item.key} />;
  const done = milestoneCardOf(item);
  const check = workCheckOf(item.check);
  return (
    <div className="board-item" data-item={item.key}>
      {item.reply !== null && (
        <div className="msg ardel">
          <p className="msg-text">{item.reply}</p>
        </div>
      )}
      {item.say !== null && <p className="board-say write-on">{item.say}</p>}
      {done && <MilestoneDoneCard done={done.done} next={done.next} />}
      {check && <WorkCheckCard check={check} onNote={onNote} />}
      {hasBlocks(item.blocks) && <BoardColumn blocks={item.blocks} onEvent={onEvent} />}
    </div>
  );
}

/** An item is drawn again only when it changed (the screen keeps unchanged items as they were). */
const SettledItem = memo(ItemView);

/** The board's items from `from` on. */
export function BoardItems({
  items,
  from,
  onEvent,
  onNote,
}: { items: readonly BoardItem[]; from: number } & Omit<ItemProps, "item">) {
  return (
    <>
      {items.slice(from).map((item) => (
        <SettledItem key={item.key} item={item} onEvent={onEvent} onNote={onNote} />
      ))}
    </>
  );
}
