/** A tick drawn in chalk, for a finished milestone and the wrap-up. */
export function ChalkTick({ width, height, stroke }: { width: number; height: number; stroke: number }) {
  const pad = stroke;
  return (
    <svg className="chalk-tick" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      <path
        className="chalk-on"
        d={`M${pad} ${height * 0.55} L${width * 0.38} ${height - pad} L${width - pad} ${pad}`}
        fill="none"
        stroke="var(--chalk-ok)"
        strokeWidth={stroke}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
