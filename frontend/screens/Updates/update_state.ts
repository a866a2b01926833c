// What the page knows of updates: one state shared by the banner and Settings, the checks
// every six hours, installing, and the release notes shown once after an update.
import { appVersion, checkUpdate, inShell, type Update } from "../../api";
import { getPrefs, setPrefs } from "../../state";

export interface UpdateState {
  update: Update | null;
  checking: boolean;
  checkedAt: number | null;
  failed: boolean;
  dismissed: boolean;
}

export const UPDATE_CHECK_INTERVAL_MS = 21_600_000;

const initial: UpdateState = { update: null, checking: false, checkedAt: null, failed: false, dismissed: false };
let state: UpdateState = initial;
const subscribers = new Set<() => void>();
let checksStarted = false;

function change(partial: Partial<UpdateState>): UpdateState {
  state = { ...state, ...partial };
  for (const notify of [...subscribers]) notify();
  return state;
}

export function getUpdateState(): UpdateState {
  return state;
}

export function subscribeUpdates(notify: () => void): () => void {
  subscribers.add(notify);
  return () => subscribers.delete(notify);
}

/** One check; a check already running is not started again. */
export async function checkForUpdate(): Promise<UpdateState> {
  if (!inShell() || state.checking) return state;
  change({ checking: true });
  try {
    const found = await checkUpdate();
    const previous = state.update;
    const sameVersion = (found?.version ?? null) === (previous?.version ?? null);
    change({ update: found, failed: false, dismissed: state.dismissed && sameVersion });
  } catch {
    change({ failed: true });
  }
  return change({ checking: false, checkedAt: Date.now() });
}

/** Checks now and every six hours for the life of the page; later calls do nothing. */
export function startUpdateChecks(): void {
  if (checksStarted || !inShell()) return;
  checksStarted = true;
  void checkForUpdate();
  setInterval(() => void checkForUpdate(), UPDATE_CHECK_INTERVAL_MS);
}

export function dismissUpdate(): void {
  change({ dismissed: true });
}

/** Remembers the notes for the first start of the new version, then installs. */
export async function installUpdate(update: Update): Promise<void> {
  setPrefs({ pendingNotes: { version: update.version, notes: update.body?.trim() ?? "" } });
  await update.downloadAndInstall();
}

/** The notes to show once on the first start of a new version, or null. */
export async function pendingReleaseNotes(): Promise<{ version: string; notes: string } | null> {
  if (!inShell()) return null;
  const running = await appVersion();
  const { lastVersion, pendingNotes } = getPrefs();
  if (lastVersion === running) return null;
  setPrefs({ lastVersion: running, pendingNotes: null });
  if (lastVersion !== null && pendingNotes !== null && pendingNotes.version === running && pendingNotes.notes !== "")
    return pendingNotes;
  return null;
}

/** Back to the start, for tests. */
export function resetUpdateState(): void {
  state = initial;
  checksStarted = false;
  subscribers.clear();
}
