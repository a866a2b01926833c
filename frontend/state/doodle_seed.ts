// The seed of the board background's drawing, chosen by the screen that shows.
import { useEffect, useSyncExternalStore } from "react";

export interface DoodleSeed {
  seed: string;
  course: number | null;
}

let chosenSeed: DoodleSeed = { seed: "home", course: null };
const seedSubscribers = new Set<() => void>();
const subscribeSeed = (notify: () => void) => {
  seedSubscribers.add(notify);
  return () => seedSubscribers.delete(notify);
};
const readSeed = () => chosenSeed;

/** Lets a screen choose the background's seed (and course) while it shows. */
export function useDoodleSeed(seed: string, courseId: number | null): void {
  useEffect(() => {
    if (chosenSeed.seed === seed && chosenSeed.course === courseId) return;
    chosenSeed = { seed, course: courseId };
    for (const notify of [...seedSubscribers]) notify();
  }, [seed, courseId]);
}

/** The seed the showing screen chose ({seed "home", course null} until one does). */
export function useChosenSeed(): DoodleSeed {
  return useSyncExternalStore(subscribeSeed, readSeed, readSeed);
}
