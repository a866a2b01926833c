// Coach marks: the first time a screen is opened, a chalk loop around each of its key
// controls in turn, with an arrow from a short note that says what the control does.
// Tips wait while a dialog, a takeover or a floating panel (the maths tools) is open, and never take the keyboard from a student
// who is in a field or on a control: the note is then reached with Tab.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { getPrefs, setPrefs } from "../../../state";
import {
  focusArrival,
  focusIsFree,
  focusQuietly,
  isTyping,
  keptFocus,
  useLayer,
  useModalOpen,
  usePanelOpen,
} from "../../../ui";
import { coachTips, type CoachTip, type TipScreen } from "./coach_tips";
import { TipBoundary } from "./TipBoundary";
import { arrowFrom, loopAround, noteControls, noteObstacles, placeNote, type Rect } from "./tip_geometry";

/** How long after the screen is shown its tips are gathered. */
export const TIP_DELAY_MS = 700;
/** How long the tips wait for a target that has not arrived yet. */
export const TIP_WAIT_MS = 3000;

const rectOf = (element: Element): Rect => {
  const { left, top, width, height } = element.getBoundingClientRect();
  return { left, top, width, height };
};
/** The new measurement, or the last one when nothing moved (so nothing is drawn again). */
const sameRect = (last: Rect | null, now: Rect | null) =>
  last && now && (["left", "top", "width", "height"] as const).every((key) => last[key] === now[key]) ? last : now;
const shown = (rect: Rect) => rect.width > 0 && rect.height > 0;

/**
 * The note's size at the window's corner, where nothing narrows it: where it stands now, near
 * the window's edge, it may be squeezed, and a place worked out from that size would not hold.
 */
function naturalSize(element: HTMLElement): { width: number; height: number } {
  const { left, top } = element.style;
  element.style.left = "0px";
  element.style.top = "0px";
  const { width, height } = rectOf(element);
  element.style.left = left;
  element.style.top = top;
  return { width, height };
}

/** The first element of a selector as it stands on screen now, or null when it is missing or has no size. */
function targetRect(selector: string): Rect | null {
  const element = document.querySelector(selector);
  if (!element) return null;
  const rect = rectOf(element);
  return shown(rect) ? rect : null;
}

function markSeen(ids: readonly string[]): void {
  const seen = getPrefs().tipsSeen;
  setPrefs({ tipsSeen: [...seen, ...ids.filter((id) => !seen.includes(id))] });
}

const controlRoles =
  'a[href], button, input, select, textarea, summary, [role="button"], [role="tab"], [contenteditable="true"]';

/** Where the focus is now is the student's: a field they type in or a control they are on (not where the focus keeper caught it). */
function focusIsTaken(): boolean {
  const now = document.activeElement;
  if (!(now instanceof HTMLElement) || now === document.body || !now.isConnected || now === keptFocus()) return false;
  return isTyping() || now.matches(controlRoles);
}

interface Shown {
  screen: TipScreen;
  queue: readonly CoachTip[];
  total: number;
}

/** The tips of one screen that are not seen yet and whose targets are on screen now. */
export function CoachMarks({ screen }: { screen: TipScreen }) {
  const [tips, setTips] = useState<Shown | null>(null);
  const modal = useModalOpen();
  // A floating panel lies over the controls a note would go beside: the tips wait for it.
  const panel = usePanelOpen();
  const covered = modal || panel;
  const current = tips?.screen === screen ? tips : null;
  const built = current !== null;
  // Where the focus was before a tip took it, to go back there when the tips end.
  const focusBack = useRef<Element | null>(null);

  useEffect(() => {
    if (covered || built) return;
    // A control that comes with the screen's own loads (a page's setup state) may arrive after
    // the delay: the tips wait for every unseen one's target, checked again after each delay,
    // until TIP_WAIT_MS; then what is on screen is shown.
    const opened = Date.now();
    let timer: ReturnType<typeof setTimeout>;
    const gather = () => {
      const seen = getPrefs().tipsSeen;
      const unseen = coachTips[screen].filter((tip) => !seen.includes(tip.id));
      const ready = unseen.filter((tip) => targetRect(tip.target) !== null);
      if (ready.length < unseen.length && Date.now() - opened < TIP_WAIT_MS) {
        timer = setTimeout(gather, TIP_DELAY_MS);
        return;
      }
      setTips({ screen, queue: ready, total: ready.length });
    };
    timer = setTimeout(gather, TIP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [screen, covered, built]);

  const tip = current?.queue[0];
  const ended = built && !tip;
  useEffect(() => {
    if (!ended || focusBack.current === null) return;
    const back = focusBack.current;
    focusBack.current = null;
    if (!focusIsFree()) return;
    if (!(back instanceof HTMLElement && back.isConnected && focusQuietly(back))) focusArrival();
  }, [ended]);

  if (!current || !tip || covered) return null;
  const next = () => {
    markSeen([tip.id]);
    setTips({ ...current, queue: current.queue.slice(1) });
  };
  const skip = () => {
    markSeen(current.queue.map((left) => left.id));
    setTips({ ...current, queue: [] });
  };
  const takeFocus = (button: HTMLButtonElement) => {
    if (focusIsTaken()) return;
    const now = document.activeElement;
    if (focusBack.current === null && now !== document.body) focusBack.current = now;
    focusQuietly(button);
  };
  return createPortal(
    <TipBoundary key={tip.id}>
      <TipDrawing
        tip={tip}
        step={current.total - current.queue.length + 1}
        total={current.total}
        last={current.queue.length === 1}
        onNext={next}
        onSkip={skip}
        onPlaced={takeFocus}
      />
    </TipBoundary>,
    document.body,
  );
}

interface TipDrawingProps {
  tip: CoachTip;
  step: number;
  total: number;
  last: boolean;
  onNext: () => void;
  onSkip: () => void;
  /** The note is drawn: it may take the focus to its button. */
  onPlaced: (button: HTMLButtonElement) => void;
}

/** One tip: its target followed as it moves or resizes, its note placed, then drawn. */
function TipDrawing({ tip, step, total, last, onNext, onSkip, onPlaced }: TipDrawingProps) {
  const [target, setTarget] = useState<Rect | null>(() => targetRect(tip.target));
  const [view, setView] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  const [place, setPlace] = useState<Rect | null>(null);
  const note = useRef<HTMLDivElement>(null);
  const got = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    // The page is read here, not in the updaters: React may run an updater again on each pass
    // while an earlier update waits, and a fresh reading each time would be a new value each pass.
    const measure = () => {
      const now = targetRect(tip.target);
      const size = { width: window.innerWidth, height: window.innerHeight };
      setTarget((last) => sameRect(last, now));
      setView((last) => (last.width === size.width && last.height === size.height ? last : size));
    };
    measure();
    window.addEventListener("resize", measure);
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    sizes?.observe(document.body);
    const element = document.querySelector(tip.target);
    if (element) sizes?.observe(element);
    return () => {
      window.removeEventListener("resize", measure);
      sizes?.disconnect();
    };
  }, [tip.target]);

  useLayoutEffect(() => {
    if (!target || !note.current) {
      setPlace(null);
      return;
    }
    const size = naturalSize(note.current);
    // What the tip points at is not in its own way; the tips' layer is not either.
    const pointedAt = document.querySelector(tip.target);
    const others = (selector: string) =>
      [...document.querySelectorAll(selector)]
        .filter((element) => !element.closest(".tips") && !pointedAt?.contains(element))
        .map(rectOf)
        .filter(shown);
    const next = placeNote(target, size, view, others(noteObstacles), others(noteControls));
    // The same place keeps its object, so placing again draws nothing again.
    setPlace((last) => sameRect(last, next));
  }, [target, view, tip.target]);

  const placed = target !== null && place !== null;
  const latestPlaced = useRef(onPlaced);
  latestPlaced.current = onPlaced;
  useEffect(() => {
    if (placed && got.current) latestPlaced.current(got.current);
  }, [placed]);

  // While it is shown, the tip is the innermost open thing: Escape ends the tips, and
  // neither goes back nor closes anything else.
  useLayer("tip", onSkip, placed);

  if (!target) return null;
  const W = view.width;
  const H = view.height;
  const loop = placed ? loopAround(target, { width: W, height: H }) : null;
  const arrow = loop && place ? arrowFrom(place, loop) : null;
  return (
    <div className="tips" aria-live="polite" style={placed ? undefined : { visibility: "hidden" }}>
      {loop && (
        <svg className="tips-chalk" width={W} height={H} viewBox={`0 0 ${W} ${H}`} aria-hidden="true" focusable="false">
          <defs>
            <filter id="tip-chalk" x="-20%" y="-20%" width="140%" height="140%">
              <feTurbulence type="fractalNoise" baseFrequency="0.06" numOctaves="2" seed="3" result="wobble" />
              <feDisplacementMap in="SourceGraphic" in2="wobble" scale="2.5" result="moved" />
              <feTurbulence type="fractalNoise" baseFrequency="1.2" seed="5" result="grain" />
              <feColorMatrix
                in="grain"
                type="matrix"
                values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1.4 1.5"
                result="mask"
              />
              <feComposite in="moved" in2="mask" operator="in" />
            </filter>
          </defs>
          <g filter="url(#tip-chalk)">
            <path className="tip-line loop" d={loop.path} />
            {arrow && <path className="tip-line arrow" d={arrow} />}
          </g>
        </svg>
      )}
      <div
        ref={note}
        role="note"
        className="tip-note"
        style={place ? { left: place.left, top: place.top } : { left: 0, top: 0 }}
      >
        <p className="text">{tip.say}</p>
        <div className="tip-row">
          <button ref={got} type="button" className="got" onClick={onNext}>
            {last ? "Done" : "Got it"}
          </button>
          <span className="caption tip-count">{`${step} of ${total}`}</span>
          {!last && (
            <button type="button" className="skip" onClick={onSkip}>
              Skip tips
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
