// What a course folder scan passed over, told after the import's or rescan's own words.
import type { SkippedFolders } from "../api";
import { plural } from "../ui";

/** Folders named before the rest are counted. */
const NAMED_FOLDERS = 2;

const folderName = (folder: string) => (folder === "" ? "the course folder" : folder);

/** "lab-data", "lab-data and raw", "lab-data, raw and 3 more folders". */
export function folderList(folders: string[]): string {
  const names = folders.slice(0, NAMED_FOLDERS).map(folderName);
  const rest = folders.length - names.length;
  if (rest > 0) return `${names.join(", ")} and ${plural(rest, "more folder")}`;
  if (names.length < 2) return names.join("");
  return `${names.slice(0, -1).join(", ")} and ${names[names.length - 1]}`;
}

/** One sentence for each kind of folder the scan passed over; none when it passed over nothing. */
function scanSentences(skipped: Partial<SkippedFolders>): string[] {
  const sentences: string[] = [];
  const { leftOut = [], tooDeep = [], unreadableNames = [] } = skipped;
  if (leftOut.length > 0) sentences.push(`I left out files in ${folderList(leftOut)}.`);
  if (tooDeep.length > 0)
    sentences.push(`I don't read more than five folders down, so I skipped ${folderList(tooDeep)}.`);
  if (unreadableNames.length > 0)
    sentences.push(`Some file names in ${folderList(unreadableNames)} aren't readable, so I left those files out.`);
  return sentences;
}

/** The toast's own words, then what the scan passed over. */
export function withScanNotice(head: string, skipped: Partial<SkippedFolders>): string {
  const sentences = scanSentences(skipped);
  return sentences.length === 0 ? head : `${head}. ${sentences.join(" ")}`;
}
