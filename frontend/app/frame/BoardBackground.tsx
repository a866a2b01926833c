import { memo, useLayoutEffect, useMemo, useRef, useState } from "react";
import { defaultDoodles } from "../../api";
import { useAppValue, useChosenSeed, usePrefs } from "../../state";
import { doodleDrawing } from "../../ui";
import { boardGeometry, DEFAULT_SIZE, type BoardGeometry } from "./background_geometry";
import { useCourseDoodles } from "./doodle_choice";
import { useDoodlesInTheWay } from "./doodle_room";

function useMeasuredSize(element: React.RefObject<Element>) {
  const [size, setSize] = useState(DEFAULT_SIZE);
  useLayoutEffect(() => {
    const target = element.current;
    if (!target || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const box = target.getBoundingClientRect();
      const width = Math.round(box.width);
      const height = Math.round(box.height);
      const next = width > 0 && height > 0 ? { width, height } : DEFAULT_SIZE;
      setSize((old) => (old.width === next.width && old.height === next.height ? old : next));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(target);
    return () => observer.disconnect();
  }, [element]);
  return size;
}

const BoardDrawing = memo(function BoardDrawing({ geometry, hidden }: { geometry: BoardGeometry; hidden: string }) {
  const away = new Set(hidden.split(" "));
  return (
    <>
      <defs>
        <filter id="bg-smudge" x="-50%" y="-50%" width="200%" height="200%">
          <feTurbulence type="fractalNoise" baseFrequency="0.012" numOctaves={3} seed={4} result="noise" />
          <feDisplacementMap in="SourceGraphic" in2="noise" scale={90} result="moved" />
          <feGaussianBlur in="moved" stdDeviation={28} />
        </filter>
        <filter id="bg-chalk" x="-20%" y="-20%" width="140%" height="140%">
          <feTurbulence type="fractalNoise" baseFrequency="0.08" numOctaves={2} seed={7} result="wobble" />
          <feDisplacementMap in="SourceGraphic" in2="wobble" scale={3} result="drawn" />
          <feTurbulence type="fractalNoise" baseFrequency="1.4" seed={2} result="grain" />
          <feColorMatrix in="grain" type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -2.2 1.6" result="mask" />
          <feComposite in="drawn" in2="mask" operator="in" />
        </filter>
      </defs>
      {/* Each shape carries its own filter, so the filters run over small regions, not the whole board. */}
      {geometry.smudges.map((s, i) => (
        <ellipse
          key={i}
          filter="url(#bg-smudge)"
          cx={s.x}
          cy={s.y}
          rx={s.rx}
          ry={s.ry}
          transform={`rotate(${s.rot} ${s.x} ${s.y})`}
          fill={`rgba(236,234,225,${s.alpha})`}
        />
      ))}
      {geometry.doodles.map((d) => (
        <g
          key={d.id}
          className="doodle"
          data-doodle={d.id}
          opacity={d.opacity}
          visibility={away.has(d.id) ? "hidden" : undefined}
          transform={`translate(${d.x} ${d.y}) rotate(${d.rotation}) scale(${d.scale}) translate(-24 -24)`}
        >
          <g filter="url(#bg-chalk)">{doodleDrawing(d.id)}</g>
        </g>
      ))}
    </>
  );
});

/** The chalkboard under the screens: faint smudges and doodles that fit the course. */
export function BoardBackground() {
  const { doodles, smudges } = usePrefs();
  const route = useAppValue((state) => state.route);
  const chosen = useChosenSeed();
  const fromScreen = !route || route.name === "home";
  const routeCourse = route && "courseId" in route && route.courseId !== undefined ? route.courseId : null;
  const seed = fromScreen ? chosen.seed : `${route.name}:${routeCourse ?? ""}`;
  const course = fromScreen ? chosen.course : routeCourse;
  const courseDoodles = useCourseDoodles(course, doodles === "course");
  const ids = doodles === "off" ? [] : doodles === "simple" ? defaultDoodles : courseDoodles;
  const svg = useRef<SVGSVGElement>(null);
  const { width, height } = useMeasuredSize(svg);
  const idList = ids.join(" ");
  const geometry = useMemo(
    () => boardGeometry(seed, idList ? idList.split(" ") : [], smudges, width, height),
    [seed, idList, smudges, width, height],
  );
  const hidden = useDoodlesInTheWay(svg, geometry.doodles);
  // Drawn from the first layout on: a page drawn ahead of time, which knows nothing of the
  // student's preferences, then matches the live page that takes it over.
  const [laidOut, setLaidOut] = useState(false);
  useLayoutEffect(() => setLaidOut(true), []);
  return (
    <svg
      ref={svg}
      className="board-bg"
      viewBox={`0 0 ${width} ${height}`}
      aria-hidden="true"
      focusable="false"
      preserveAspectRatio="none"
    >
      {laidOut && <BoardDrawing geometry={geometry} hidden={hidden} />}
    </svg>
  );
}
