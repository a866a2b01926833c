// The student's preferences: one JSON object in local storage, read once when the script
// starts and written through on every change.
import { useSyncExternalStore } from "react";
import { forgetWith } from "./kept_stores";

export type WorkKind = "writing" | "problems" | "coding";

export interface Prefs {
  doodles: "off" | "simple" | "course";
  smudges: boolean;
  folders: "ardel" | "own";
  folderBase: string | null;
  work: WorkKind[];
  code: "ardel" | "vscode" | null;
  setupStep: number;
  setupDone: boolean;
  tipsSeen: string[];
  syllabusQuiet: number[];
  lastVersion: string | null;
  pendingNotes: { version: string; notes: string } | null;
}

export const PREFS_KEY = "ardel.prefs";

export const defaultPrefs: Readonly<Prefs> = Object.freeze({
  doodles: "simple",
  smudges: false,
  folders: "ardel",
  folderBase: null,
  work: [],
  code: null,
  setupStep: 0,
  setupDone: false,
  tipsSeen: [],
  syllabusQuiet: [],
  lastVersion: null,
  pendingNotes: null,
});

/** The stored preferences laid over the defaults; older values brought up to date. */
export function loadPrefs(storage: Pick<Storage, "getItem"> | undefined): Prefs {
  try {
    const stored: unknown = JSON.parse(storage?.getItem(PREFS_KEY) ?? "{}");
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return { ...defaultPrefs };
    const prefs = { ...defaultPrefs, ...(stored as Partial<Prefs>) };
    if ((prefs.code as string) === "none") {
      prefs.code = null;
      if (Array.isArray(prefs.work) && prefs.work.length === 0) prefs.work = ["writing", "problems"];
    }
    return prefs;
  } catch {
    return { ...defaultPrefs };
  }
}

function browserStorage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

let current: Prefs = loadPrefs(browserStorage());
const subscribers = new Set<() => void>();

export function getPrefs(): Prefs {
  return current;
}

/** Replaces the given keys, writes the whole object through and tells every subscriber. */
export function setPrefs(partial: Partial<Prefs>): void {
  current = { ...current, ...partial };
  try {
    browserStorage()?.setItem(PREFS_KEY, JSON.stringify(current));
  } catch {
    // The preferences in memory still change; the next start reads the older ones.
  }
  for (const notify of [...subscribers]) notify();
}

// A removed course's missing-syllabus bar is not dismissed for the course that gets its id.
forgetWith("quietSyllabusBars", (gone) => {
  if (gone !== null && current.syllabusQuiet.includes(gone.courseId))
    setPrefs({ syllabusQuiet: current.syllabusQuiet.filter((id) => id !== gone.courseId) });
});

function subscribe(notify: () => void): () => void {
  subscribers.add(notify);
  return () => subscribers.delete(notify);
}

/** The preferences, re-rendering the caller on every change. */
export function usePrefs(): Prefs {
  return useSyncExternalStore(subscribe, getPrefs, getPrefs);
}

/** Whether the student does coding work (also when they have not said what they do). */
export function codingWork(prefs: Prefs): boolean {
  return prefs.work.length === 0 || prefs.work.includes("coding");
}
