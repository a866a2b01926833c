// Every store the front end keeps about the student's rows, in one table: what it belongs to,
// whether it lives for the run or in local storage, the storage keys it writes, and whether
// sign-out forgets it. The program gives a removed row's id to the next new one, so what a
// store keeps under a course's, an assignment's or a session's id goes when that row goes:
// each such store registers here how it forgets, and removing a course runs them all.

/** The rows an entry of a store can belong to; "student" is the one who uses the window. */
export type Owner = "student" | "course" | "assignment" | "session";

export interface KeptStore {
  belongsTo: readonly Owner[];
  /** "run": in memory for the length of the page; "stored": in local storage across starts. */
  kept: "run" | "stored";
  /** The local-storage keys it writes: a whole key, or a prefix ending in ".". */
  keys: readonly string[];
  /** What sign-out does with it: "forget" it all, or "keep" it (the student's courses, notes
   * and progress stay on this computer, and so does what is stored about them). */
  atSignOut: "forget" | "keep";
  /** For a store kept under keys of their own per row: the keys of what a removed course
   * takes with it, which `forgetCourse` removes itself (also before the store's code is loaded). */
  keysOf?: (gone: GoneCourse) => string[];
}

/** Where a working pad is stored: "ardel.pad." and its scope. */
export const PAD_KEY_PREFIX = "ardel.pad.";
/** The scope of a pad: an assignment's, or (with no assignment) a course's. */
export const padScope = (courseId: number, assignmentId: number | null): string =>
  assignmentId !== null ? `a${assignmentId}` : `c${courseId}`;

export const keptStores = {
  prefs: { belongsTo: ["student"], kept: "stored", keys: ["ardel.prefs"], atSignOut: "keep" },
  errorReports: { belongsTo: ["student"], kept: "stored", keys: ["ardel.sendErrors"], atSignOut: "keep" },
  // Written by the start itself: absent once signed out.
  startHint: { belongsTo: ["student"], kept: "stored", keys: ["ardel.start"], atSignOut: "keep" },
  padGhost: { belongsTo: ["student"], kept: "stored", keys: ["ardel.pad.ghost"], atSignOut: "keep" },
  keptCourses: { belongsTo: ["course"], kept: "stored", keys: ["ardel.start.courses"], atSignOut: "forget" },
  quietSyllabusBars: { belongsTo: ["course"], kept: "stored", keys: ["ardel.prefs"], atSignOut: "keep" },
  pads: {
    belongsTo: ["course", "assignment"],
    kept: "stored",
    keys: [PAD_KEY_PREFIX],
    atSignOut: "keep",
    keysOf: ({ courseId, assignmentIds }: GoneCourse) => [
      PAD_KEY_PREFIX + padScope(courseId, null),
      ...assignmentIds.map((id) => PAD_KEY_PREFIX + padScope(courseId, id)),
    ],
  },
  readings: { belongsTo: ["course"], kept: "run", keys: [], atSignOut: "forget" },
  history: { belongsTo: ["course", "assignment", "session"], kept: "run", keys: [], atSignOut: "forget" },
  doodleChoices: { belongsTo: ["course"], kept: "run", keys: [], atSignOut: "forget" },
  planChanges: { belongsTo: ["assignment"], kept: "run", keys: [], atSignOut: "forget" },
  setupDrafts: { belongsTo: ["assignment"], kept: "run", keys: [], atSignOut: "forget" },
  sessionStates: { belongsTo: ["session"], kept: "run", keys: [], atSignOut: "forget" },
} as const satisfies Record<string, KeptStore>;

export type KeptStoreName = keyof typeof keptStores;

/** A course that was removed, with the assignments it had (its sessions went with it). */
export interface GoneCourse {
  courseId: number;
  assignmentIds: readonly number[];
}

/** How a store forgets what belongs to a removed course; null: what sign-out forgets. */
export type Forget = (gone: GoneCourse | null) => void;

const forgets = new Map<KeptStoreName, Set<Forget>>();

/** Registers a store's way of forgetting; the returned function takes it back. */
export function forgetWith(name: KeptStoreName, forget: Forget): () => void {
  const set = forgets.get(name) ?? new Set<Forget>();
  forgets.set(name, set);
  set.add(forget);
  return () => {
    set.delete(forget);
  };
}

/** The stores that have a way of forgetting registered now. */
export const forgettingStores = (): KeptStoreName[] =>
  [...forgets].filter(([, set]) => set.size > 0).map(([name]) => name);

function storage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

/** Forgets everything kept about a removed course, its assignments and its sessions. */
export function forgetCourse(gone: GoneCourse): void {
  for (const store of Object.values(keptStores) as KeptStore[]) {
    for (const key of store.keysOf?.(gone) ?? []) {
      try {
        storage()?.removeItem(key);
      } catch {
        // Storage that cannot be used shows nothing of the course either.
      }
    }
  }
  for (const set of forgets.values()) for (const forget of [...set]) forget(gone);
}

/** At sign-out: forgets what the stores marked "forget" hold. */
export function forgetAtSignOut(): void {
  for (const [name, set] of forgets) {
    if (keptStores[name].atSignOut === "forget") for (const forget of [...set]) forget(null);
  }
}

/** Whether a local-storage key is one a store of the table writes. */
export function isKeptKey(key: string): boolean {
  return Object.values(keptStores).some((store) =>
    store.keys.some((known: string) => (known.endsWith(".") ? key.startsWith(known) : key === known)),
  );
}
