// The photos waiting to go with the student's next message: batches from the picker, a drop
// or a paste are prepared together, at most three wait at a time, and a picture left out is
// said. They are part of the session's draft, so they wait there also while the screen is left.
import { useState } from "react";
import { errorText } from "../../api";
import { MAX_PHOTOS, photoFromPath, preparePhoto, sessionStates, useSessionState } from "../../state";
import { TOO_MANY_PHOTOS } from "./texts";

/** A picture to prepare: a path from the picker or a drop, or a pasted file. */
export type Picture = string | Blob;

/** The room left in the draft, at most three photos. */
const roomIn = (photos: readonly unknown[]) => Math.max(0, MAX_PHOTOS - photos.length);

export function usePhotoTray(sessionId: number) {
  const { draft, photoError } = useSessionState(sessionId);
  const photos = draft.photos;
  const [preparing, setPreparing] = useState(0);

  const add = async (batch: readonly Picture[]): Promise<void> => {
    if (batch.length === 0) return;
    const states = sessionStates();
    const say = (error: string | null) => states.update(sessionId, () => ({ photoError: error }));
    say(null);
    setPreparing((n) => n + 1);
    try {
      // Only what may fit is prepared; the room is counted again when the batch goes in,
      // since another batch may have gone in meanwhile.
      const prepared = await Promise.all(
        batch
          .slice(0, roomIn(states.get(sessionId).draft.photos))
          .map((picture) => (typeof picture === "string" ? photoFromPath(picture) : preparePhoto(picture))),
      );
      const room = roomIn(states.get(sessionId).draft.photos);
      states.update(sessionId, ({ draft: now }) => ({
        draft: { ...now, photos: [...now.photos, ...prepared.slice(0, room)] },
      }));
      if (batch.length > room) say(TOO_MANY_PHOTOS);
    } catch (failure) {
      say(errorText(failure));
    } finally {
      setPreparing((n) => n - 1);
    }
  };

  const remove = (index: number) =>
    sessionStates().update(sessionId, ({ draft }) => ({
      draft: { ...draft, photos: draft.photos.filter((_, at) => at !== index) },
    }));

  return { photos, busy: preparing > 0, error: photoError, add, remove };
}
