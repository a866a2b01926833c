// The shell's self-updater, page side: a check answers the update it found (or null), and
// the update's one operation downloads, checks and installs it, then ends the program.
import { invoke } from "./shell";

export interface Update {
  version: string;
  currentVersion: string;
  date?: string;
  /** The release notes. */
  body?: string;
  /** The release record as the update service sent it. */
  rawJson: unknown;
  /** Downloads, checks and installs the update; on success the program ends. */
  downloadAndInstall(): Promise<void>;
}

interface UpdateRecord {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export async function checkUpdate(): Promise<Update | null> {
  const found = await invoke<UpdateRecord | null>("shell.updater.check");
  if (found === null) return null;
  const update: Update = {
    version: found.version,
    currentVersion: found.currentVersion,
    rawJson: found.rawJson,
    downloadAndInstall: async () => {
      await invoke<null>("shell.updater.download_and_install", { rid: found.rid });
    },
  };
  if (found.date !== null) update.date = found.date;
  if (found.body !== null) update.body = found.body;
  return update;
}
