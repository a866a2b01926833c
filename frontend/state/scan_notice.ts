// What a course folder scan passed over, told after the import's or rescan's own words.
import type { SkippedFolders } from "../api";

/** The toast's own words, then the program's sentences about what the scan passed over. */
export function withScanNotice(head: string, skipped: Partial<SkippedFolders>): string {
  const notice = skipped.scanNotice ?? "";
  return notice === "" ? head : `${head}. ${notice}`;
}
