import { useId, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import type { PlotSpec } from "../contract";
import { chalkColours } from "./colours";
import { plotGeometry, view } from "./plot_geometry";

export interface PlotProps {
  plot: PlotSpec;
  /** The graph tab's slider values; a plot with them is drawn at once, without chalk motion. */
  vars?: Readonly<Record<string, number>>;
}

/** Drawing units per screen pixel of a plot as it is laid out (1 until it is): the plot's
 * numbers are sized by it, so they stay legible however narrow the plot is drawn. */
function useUnitsPerPixel(svg: React.RefObject<SVGSVGElement>) {
  const [units, setUnits] = useState(1);
  useLayoutEffect(() => {
    const target = svg.current;
    if (!target || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const width = target.getBoundingClientRect().width;
      if (width > 0) setUnits(Math.round((view.width / width) * 100) / 100);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(target);
    return () => observer.disconnect();
  }, [svg]);
  return units;
}

/** Below this size on screen the handwriting face no longer reads; the plot's handwritten
 * labels then take the interface face. */
const HAND_MIN_PX = 18;
const HAND_LABEL_UNITS = 20;

/** The SVG plot of a plot object; a curve that does not compile shows the figure's error line. */
export function Plot({ plot, vars }: PlotProps) {
  const result = useMemo(() => plotGeometry(plot, vars), [plot, vars]);
  const clipId = `plot-clip-${useId().replace(/[^a-zA-Z0-9]/g, "")}`;
  const svg = useRef<SVGSVGElement>(null);
  const units = useUnitsPerPixel(svg);
  if ("error" in result) return <p className="diagram-error status-line bad">{result.error}</p>;
  const g = result.geometry;
  const top = view.top;
  const bottom = view.bottom;
  const small = HAND_LABEL_UNITS / units < HAND_MIN_PX;
  return (
    <svg
      ref={svg}
      className={["plot", vars && "still", small && "is-small"].filter(Boolean).join(" ")}
      viewBox={`0 0 ${view.width} ${view.height}`}
      role="img"
      aria-label={g.name}
      style={{ "--plot-unit": units } as CSSProperties}
    >
      <g className="plot-grid">
        {g.xTicks.map((t) => (
          <line key={`x${t.value}`} x1={t.at} x2={t.at} y1={top} y2={bottom} />
        ))}
        {g.yTicks.map((t) => (
          <line key={`y${t.value}`} x1={view.left} x2={view.right} y1={t.at} y2={t.at} />
        ))}
      </g>
      {g.shade && (
        <path
          className="plot-shade chalk-text delay-3"
          d={g.shade.path}
          style={{ color: chalkColours[g.shade.colour] }}
        />
      )}
      <path className="plot-axes chalk" d={g.axes} pathLength={1000} />
      <g className="plot-ticks chalk-text">
        {g.xTicks.map((t) => (
          <text key={`x${t.value}`} x={t.at} y={bottom + 20} textAnchor="middle">
            {t.label}
          </text>
        ))}
        {g.yTicks.map((t) => (
          <text key={`y${t.value}`} x={view.left - 8} y={t.at + 4} textAnchor="end">
            {t.label}
          </text>
        ))}
      </g>
      <clipPath id={clipId}>
        <rect x={view.left} y={top - 4} width={view.right - view.left} height={bottom - top + 8} />
      </clipPath>
      <g clipPath={`url(#${clipId})`}>
        {g.curves.map((curve, i) => (
          <path
            key={i}
            className="plot-curve chalk delay-2"
            d={curve.path}
            pathLength={1000}
            stroke={chalkColours[curve.colour]}
          />
        ))}
      </g>
      {g.curves.map(
        (curve, i) =>
          curve.label && (
            <text
              key={i}
              className="plot-curve-label chalk-text delay-3"
              x={616}
              y={42 + 22 * i}
              textAnchor="end"
              fill={chalkColours[curve.colour]}
            >
              {curve.label}
            </text>
          ),
      )}
      {g.shade?.label && (
        <text
          className="plot-shade-label chalk-text delay-4"
          x={g.shade.labelAt.x}
          y={g.shade.labelAt.y}
          textAnchor="middle"
          fill={chalkColours[g.shade.colour]}
        >
          {g.shade.label}
        </text>
      )}
      {g.points.map((p, i) => (
        <g key={i} className="plot-point chalk-text delay-4">
          <circle cx={p.x} cy={p.y} r={4} />
          {p.label && (
            <text x={p.x + 8} y={p.y - 8}>
              {p.label}
            </text>
          )}
        </g>
      ))}
      {plot.xLabel && (
        <text className="plot-axis-label" x={view.right} y={g.axisY - 8} textAnchor="end">
          {plot.xLabel}
        </text>
      )}
      {plot.yLabel && (
        <text className="plot-axis-label" x={g.axisX + 8} y={28}>
          {plot.yLabel}
        </text>
      )}
    </svg>
  );
}
