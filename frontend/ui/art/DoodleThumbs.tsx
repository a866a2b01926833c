import { doodleDrawing } from "./doodles";

/** A row of doodles at 24 px, for choosing the board's look. */
export function DoodleThumbs({ ids }: { ids: readonly string[] }) {
  return (
    <div className="doodle-thumbs" aria-hidden="true">
      {ids.map((id) => (
        <svg key={id} viewBox="0 0 48 48">
          {doodleDrawing(id)}
        </svg>
      ))}
    </div>
  );
}
