/** A well of skeleton bars while a file loads. */
export function Skeleton({ widths }: { widths: readonly number[] }) {
  return (
    <div className="viewer-well viewer-skeleton" aria-busy="true" aria-label="Loading">
      {widths.map((width, index) => (
        <div key={index} className="skeleton-bar" style={{ width: `${width}%` }} />
      ))}
    </div>
  );
}
