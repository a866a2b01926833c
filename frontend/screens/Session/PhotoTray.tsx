import type { PreparedPhoto } from "../../state";
import { Icon } from "../../ui";

/** The photos waiting to go with the next message. */
export function PhotoTray({
  photos,
  busy,
  onRemove,
}: {
  photos: readonly PreparedPhoto[];
  busy: boolean;
  onRemove: (index: number) => void;
}) {
  if (photos.length === 0 && !busy) return null;
  return (
    <div className="photo-tray">
      <ul className="photo-thumbs">
        {photos.map((photo, at) => (
          <li key={at} className="photo-thumb">
            {/* The system's own description of a picture of the student's work. */}
            {/* eslint-disable-next-line jsx-a11y/img-redundant-alt */}
            <img src={photo.url} alt={`Photo ${at + 1} of your work`} />
            <button
              type="button"
              className="photo-remove"
              aria-label="Remove this photo"
              title="Remove this photo"
              onClick={() => onRemove(at)}
            >
              <Icon name="x" />
            </button>
          </li>
        ))}
        {busy && (
          <li className="photo-thumb is-waiting" aria-label="Preparing a photo">
            <span className="chalk-dots" aria-hidden="true">
              <i />
              <i />
              <i />
            </span>
          </li>
        )}
      </ul>
      <p className="caption">
        Works best with clear, written-out steps and equations. Messy handwriting can be misread, so if the ardel gets a
        line wrong, type that line.
      </p>
    </div>
  );
}
