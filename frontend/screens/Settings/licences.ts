// The licences of what Ardel ships, generated when the program is built (its own licence,
// the front end's packages and the system libraries it links) and loaded only when asked for.

export type LicenceSource = "frontend" | "program" | "runtime";

export interface LicencedPackage {
  source: LicenceSource;
  name: string;
  version: string;
  license: string;
  /** An index into the texts, or −1 when the package ships no licence file. */
  text: number;
}

export interface LicenceData {
  packages: LicencedPackage[];
  texts: string[];
}

export const sourceLabels: Record<LicenceSource, string> = {
  frontend: "Front end",
  program: "Program",
  runtime: "System library",
};

export async function loadLicences(): Promise<LicenceData> {
  return (await import("virtual:licences")).default;
}

/** The packages whose name and licence name hold the query (trimmed, any letter case). */
export function packagesMatching(packages: readonly LicencedPackage[], query: string): LicencedPackage[] {
  const wanted = query.trim().toLowerCase();
  return packages.filter((entry) => `${entry.name} ${entry.license}`.toLowerCase().includes(wanted));
}

export const packageKey = (entry: LicencedPackage) => `${entry.source}/${entry.name}@${entry.version}`;
