import type { WorkKind } from "../../state";

/** The example class and assignment of the folder preview, chosen by the kinds of work. */
export function exampleFolders(work: readonly WorkKind[]): [string, string] {
  if (work.length === 0 || work.includes("coding")) return ["Distributed Systems", "Group Project"];
  if (work.includes("writing")) return ["English 102", "Book Report"];
  return ["Calculus I", "Problem Set 3"];
}
