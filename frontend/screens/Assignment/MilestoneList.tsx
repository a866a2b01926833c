// The plan's milestones in order: select one with its row, reorder with its handle by
// pointer or by the arrow keys.
import { useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import type { Milestone } from "../../api";
import { Icon } from "../../ui";

/** Within this distance of the scrolling block's edge a drag scrolls it, by this much per move. */
const EDGE_PX = 36;
const SCROLL_STEP_PX = 16;

interface Drag {
  pointerId: number;
  source: number;
  target: number;
}

export interface MilestoneListProps {
  milestones: readonly Milestone[];
  currentId: number | null;
  selectedId: number | null;
  onSelect: (id: number) => void;
  /** A handle's arrow key: the milestone one place up or down. */
  onStep: (id: number, step: -1 | 1) => void;
  /** A drag released over another milestone: the dragged one to its place. */
  onDrop: (source: number, target: number) => void;
}

export function MilestoneList({ milestones, currentId, selectedId, onSelect, onStep, onDrop }: MilestoneListProps) {
  const list = useRef<HTMLOListElement>(null);
  const drag = useRef<Drag | null>(null);
  const [dropTarget, setDropTarget] = useState<number | null>(null);
  // The handle moved by keyboard keeps the focus through the reload.
  const refocus = useRef<number | null>(null);
  const ids = milestones.map((milestone) => milestone.id);

  useLayoutEffect(() => {
    if (refocus.current === null) return;
    const handle = list.current?.querySelector<HTMLButtonElement>(`[data-milestone="${refocus.current}"] .ms-handle`);
    if (handle && document.activeElement !== handle) handle.focus();
    refocus.current = null;
  }, [milestones]);

  /** The milestone id of this list's item under a point, or null. */
  const itemAt = (x: number, y: number): number | null => {
    const item = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-milestone]");
    if (!item || !list.current?.contains(item)) return null;
    return Number(item.dataset.milestone);
  };

  const endDrag = (handle: HTMLElement, pointerId: number) => {
    drag.current = null;
    setDropTarget(null);
    if (handle.hasPointerCapture(pointerId)) handle.releasePointerCapture(pointerId);
  };

  const onKeyDown = (id: number) => (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "Escape" && drag.current) {
      event.preventDefault();
      endDrag(event.currentTarget, drag.current.pointerId);
      return;
    }
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    const step = event.key === "ArrowUp" ? -1 : 1;
    if (ids[ids.indexOf(id) + step] === undefined) return;
    refocus.current = id;
    onStep(id, step);
  };

  const onPointerDown = (id: number) => (event: PointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    drag.current = { pointerId: event.pointerId, source: id, target: id };
    event.currentTarget.setPointerCapture(event.pointerId);
    setDropTarget(id);
  };

  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const over = itemAt(event.clientX, event.clientY);
    if (over !== null && over !== current.target) {
      current.target = over;
      setDropTarget(over);
    }
    const scroller = list.current?.closest<HTMLElement>(".scrolling");
    if (scroller) {
      const box = scroller.getBoundingClientRect();
      if (event.clientY - box.top < EDGE_PX) scroller.scrollTop -= SCROLL_STEP_PX;
      else if (box.bottom - event.clientY < EDGE_PX) scroller.scrollTop += SCROLL_STEP_PX;
    }
  };

  const onPointerUp = (event: PointerEvent<HTMLButtonElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    endDrag(event.currentTarget, event.pointerId);
    const over = itemAt(event.clientX, event.clientY);
    if (over !== null && current.target !== current.source) onDrop(current.source, current.target);
  };

  const onPointerCancel = (event: PointerEvent<HTMLButtonElement>) => {
    if (drag.current?.pointerId === event.pointerId) endDrag(event.currentTarget, event.pointerId);
  };

  return (
    <ol className="ms-list" aria-label="Milestone order" ref={list}>
      {milestones.map((milestone, index) => {
        const row = [
          "list-row",
          "ms-row",
          milestone.status,
          milestone.id === currentId && "current",
          milestone.id === selectedId && "is-selected",
        ]
          .filter(Boolean)
          .join(" ");
        return (
          <li
            key={milestone.id}
            data-milestone={milestone.id}
            className={dropTarget === milestone.id ? "drop-target" : undefined}
          >
            <button
              type="button"
              className="ms-handle"
              aria-label={`Reorder ${milestone.title}`}
              title="Drag to reorder, or use Up and Down arrow keys"
              aria-keyshortcuts="ArrowUp ArrowDown"
              onKeyDown={onKeyDown(milestone.id)}
              onPointerDown={onPointerDown(milestone.id)}
              onPointerMove={onPointerMove}
              onPointerUp={onPointerUp}
              onPointerCancel={onPointerCancel}
              onLostPointerCapture={onPointerCancel}
            >
              ⠿
            </button>
            <button
              type="button"
              className={row}
              aria-current={milestone.id === currentId ? "step" : undefined}
              onClick={() => onSelect(milestone.id)}
            >
              <span className="ms-num" aria-hidden="true">
                {milestone.status === "done" ? <Icon name="check" /> : milestone.status === "skipped" ? "–" : index + 1}
              </span>
              <span className="ms-title">
                {milestone.title}
                {milestone.status !== "todo" && <span className="visually-hidden"> ({milestone.status})</span>}
              </span>
            </button>
          </li>
        );
      })}
    </ol>
  );
}
