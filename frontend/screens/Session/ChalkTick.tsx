/** A tick drawn in chalk, centred in its box, for a finished milestone and the wrap-up. */
export function ChalkTick({ width, height, stroke }: { width: number; height: number; stroke: number }) {
  const centre = width / 2;
  const points = [
    [centre - 0.55 * height, 0.5 * height],
    [centre - 0.15 * height, height - stroke],
    [centre + 0.7 * height, stroke],
  ].map(([x, y]) => `${Math.max(stroke, x).toFixed(1)} ${y.toFixed(1)}`);
  return (
    <svg className="chalk-tick" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      <path
        className="chalk-on"
        d={`M${points[0]} L${points[1]} L${points[2]}`}
        fill="none"
        stroke="var(--chalk-ok)"
        strokeWidth={stroke}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
