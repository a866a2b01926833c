// The photos waiting to go with the student's next message: batches from the picker, a drop
// or a paste are prepared together, at most three wait at a time.
import { useRef, useState } from "react";
import { errorText } from "../../api";
import { MAX_PHOTOS, photoFromPath, preparePhoto, type PreparedPhoto } from "../../state";
import { TOO_MANY_PHOTOS } from "./texts";

/** A picture to prepare: a path from the picker or a drop, or a pasted file. */
export type Picture = string | Blob;

export function usePhotoTray() {
  const [photos, setPhotos] = useState<PreparedPhoto[]>([]);
  const [preparing, setPreparing] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const waiting = useRef(photos);
  waiting.current = photos;

  const add = async (batch: readonly Picture[]): Promise<void> => {
    if (batch.length === 0) return;
    setError(null);
    setPreparing((n) => n + 1);
    const room = MAX_PHOTOS - waiting.current.length;
    if (batch.length > room) setError(TOO_MANY_PHOTOS);
    try {
      const prepared = await Promise.all(
        batch
          .slice(0, Math.max(0, room))
          .map((picture) => (typeof picture === "string" ? photoFromPath(picture) : preparePhoto(picture))),
      );
      setPhotos((old) => [...old, ...prepared].slice(0, MAX_PHOTOS));
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setPreparing((n) => n - 1);
    }
  };

  const remove = (index: number) => setPhotos((old) => old.filter((_, at) => at !== index));

  /** Takes every waiting photo out of the tray, for sending. */
  const take = (): PreparedPhoto[] => {
    const taken = waiting.current;
    waiting.current = [];
    setPhotos([]);
    return taken;
  };

  /** Puts the photos of a failed turn back in front of those added since. */
  const giveBack = (returned: readonly PreparedPhoto[]) =>
    setPhotos((old) => [...returned, ...old].slice(0, MAX_PHOTOS));

  return { photos, busy: preparing > 0, error, add, remove, take, giveBack };
}
