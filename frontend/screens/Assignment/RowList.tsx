// A list of rows of one height that draws only the rows in view (and the ones that hold the
// focus or the selection), so a folder of thousands of files shows as fast as a short one.
// The list is one Tab stop: the arrow keys, Page Up, Page Down, Home and End move between
// its rows; each row tells assistive technology its place in the whole list.
import {
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type ReactElement,
  type ReactNode,
} from "react";
import { revealRow, ROW_GAP, useRowWindow } from "./use_row_window";
import "./row_list.css";

export interface RowListProps {
  label: string;
  count: number;
  keyOf: (at: number) => string | number;
  /** The selected row, or −1. */
  current: number;
  /** Row `at` as a button that takes these props. */
  row: (at: number, props: RowButtonProps) => ReactElement;
}

/** What a row's button takes from the list: its place in the Tab order and the moving keys. */
export interface RowButtonProps {
  tabIndex: number;
  onKeyDown: (event: KeyboardEvent) => void;
  onFocus: () => void;
  onBlur: (event: FocusEvent) => void;
}

/** The rows to draw: those in view, the Tab stop and the selected one, in order. */
function drawnRows(first: number, end: number, count: number, stop: number, current: number): number[] {
  const drawn = new Set<number>();
  for (let at = first; at < end; at++) drawn.add(at);
  if (count > 0) drawn.add(stop);
  if (current >= 0 && current < count) drawn.add(current);
  return [...drawn].sort((a, b) => a - b);
}

const rowOf = (target: EventTarget | null): number | null => {
  const item = target instanceof Element ? target.closest("[data-row]") : null;
  return item ? Number(item.getAttribute("data-row")) : null;
};

export function RowList({ label, count, keyOf, current, row }: RowListProps): ReactNode {
  const list = useRef<HTMLUListElement>(null);
  const { first, end, rowHeight, perView } = useRowWindow(list, count);
  const [focused, setFocused] = useState<number | null>(null);
  const focusNext = useRef<number | null>(null);
  const focusedRow = focused !== null && focused < count ? focused : null;
  const stop = focusedRow ?? (current >= 0 && current < count ? current : 0);

  // A keyboard move focuses its row once it is drawn.
  useLayoutEffect(() => {
    const at = focusNext.current;
    if (at === null || !list.current) return;
    focusNext.current = null;
    revealRow(list.current, at, rowHeight);
    list.current.querySelector<HTMLElement>(`[data-row="${at}"] button`)?.focus({ preventScroll: true });
  });

  // A newly selected row is brought into view.
  useLayoutEffect(() => {
    if (list.current && current >= 0 && current < count) revealRow(list.current, current, rowHeight);
    // Only a change of selection moves the list, not a new measure of its rows.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [current, count]);

  const moveTo = (at: number) => {
    const target = Math.max(0, Math.min(count - 1, at));
    focusNext.current = target;
    setFocused(target);
    if (target === focusedRow && list.current) {
      // Already there: no drawing follows, so the focus moves now.
      focusNext.current = null;
      revealRow(list.current, target, rowHeight);
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const from = rowOf(event.target);
    if (from === null || count === 0) return;
    const to = {
      ArrowDown: from + 1,
      ArrowUp: from - 1,
      PageDown: from + perView,
      PageUp: from - perView,
      Home: 0,
      End: count - 1,
    }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    moveTo(to);
  };

  const onBlur = (event: FocusEvent) => {
    if (!list.current?.contains(event.relatedTarget as Node | null)) setFocused(null);
  };

  return (
    <ul
      ref={list}
      aria-label={label}
      className="row-list"
      style={{ height: count > 0 ? count * rowHeight - ROW_GAP : 0 }}
    >
      {drawnRows(first, end, count, stop, current).map((at) => (
        <li key={keyOf(at)} data-row={at} aria-setsize={count} aria-posinset={at + 1} style={{ top: at * rowHeight }}>
          {row(at, { tabIndex: at === stop ? 0 : -1, onKeyDown, onFocus: () => setFocused(at), onBlur })}
        </li>
      ))}
    </ul>
  );
}
