// Coach marks: the first time a screen is opened, a chalk loop around each of its key
// controls in turn, with an arrow from a short note that says what the control does.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { getPrefs, setPrefs } from "../../../state";
import { coachTips, type CoachTip, type TipScreen } from "./coach_tips";
import { arrowFrom, loopAround, noteObstacles, placeNote, type Rect } from "./tip_geometry";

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

/** The tips of one screen that are not seen yet and whose targets are on screen now. */
export function CoachMarks({ screen }: { screen: TipScreen }) {
  const [queue, setQueue] = useState<readonly CoachTip[]>([]);
  const [total, setTotal] = useState(0);

  useEffect(() => {
    setQueue([]);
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
      setQueue(ready);
      setTotal(ready.length);
    };
    timer = setTimeout(gather, TIP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [screen]);

  const tip = queue[0];
  if (!tip) return null;
  const next = () => {
    markSeen([tip.id]);
    setQueue((left) => left.slice(1));
  };
  const skip = () => {
    markSeen(queue.map((left) => left.id));
    setQueue([]);
  };
  return createPortal(
    <TipDrawing
      key={tip.id}
      tip={tip}
      step={total - queue.length + 1}
      total={total}
      last={queue.length === 1}
      onNext={next}
      onSkip={skip}
    />,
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
}

/** One tip: its target followed as it moves or resizes, its note placed, then drawn. */
function TipDrawing({ tip, step, total, last, onNext, onSkip }: TipDrawingProps) {
  const [target, setTarget] = useState<Rect | null>(() => targetRect(tip.target));
  const [place, setPlace] = useState<Rect | null>(null);
  const note = useRef<HTMLDivElement>(null);
  const got = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const measure = () => setTarget((last) => sameRect(last, targetRect(tip.target)));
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
    const size = rectOf(note.current);
    const obstacles = [...document.querySelectorAll(noteObstacles)].map(rectOf).filter(shown);
    const window_ = { width: window.innerWidth, height: window.innerHeight };
    setPlace(placeNote(target, { width: size.width, height: size.height }, window_, obstacles));
  }, [target]);

  const placed = target !== null && place !== null;
  useEffect(() => {
    if (placed) got.current?.focus();
  }, [placed]);

  // Escape ends the tips before any other key handler of the window sees it.
  useEffect(() => {
    if (!placed) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onSkip();
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [placed, onSkip]);

  if (!target) return null;
  const W = window.innerWidth;
  const H = window.innerHeight;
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
