// The photos waiting to go with the student's next message: batches from the picker, a drop
// or a paste are prepared together, at most three wait at a time. They are part of the
// session's draft, so they wait there also while the screen is left.
import { useState } from "react";
import { errorText } from "../../api";
import { MAX_PHOTOS, photoFromPath, preparePhoto, sessionStates, useSessionState } from "../../state";
import { TOO_MANY_PHOTOS } from "./texts";

/** A picture to prepare: a path from the picker or a drop, or a pasted file. */
export type Picture = string | Blob;

export function usePhotoTray(sessionId: number) {
  const photos = useSessionState(sessionId).draft.photos;
  const [preparing, setPreparing] = useState(0);
  const [error, setError] = useState<string | null>(null);

  const add = async (batch: readonly Picture[]): Promise<void> => {
    if (batch.length === 0) return;
    const states = sessionStates();
    setError(null);
    setPreparing((n) => n + 1);
    const room = MAX_PHOTOS - states.get(sessionId).draft.photos.length;
    if (batch.length > room) setError(TOO_MANY_PHOTOS);
    try {
      const prepared = await Promise.all(
        batch
          .slice(0, Math.max(0, room))
          .map((picture) => (typeof picture === "string" ? photoFromPath(picture) : preparePhoto(picture))),
      );
      states.update(sessionId, ({ draft }) => ({
        draft: { ...draft, photos: [...draft.photos, ...prepared].slice(0, MAX_PHOTOS) },
      }));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setPreparing((n) => n - 1);
    }
  };

  const remove = (index: number) =>
    sessionStates().update(sessionId, ({ draft }) => ({
      draft: { ...draft, photos: draft.photos.filter((_, at) => at !== index) },
    }));

  return { photos, busy: preparing > 0, error, add, remove };
}
