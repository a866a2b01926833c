/** The name a work file goes by wherever it is listed: its path inside its folder, which the
 * Files tab names in its heading (the whole path when it has no folder). */
export function workFileName(relPath: string): string {
  const at = relPath.search(/[\\/]/);
  return at < 0 ? relPath : relPath.slice(at + 1) || relPath;
}
