// The doodles a course's board background draws, and the program's choice of them.
import { invoke } from "./shell";

export interface DoodleEntry {
  id: string;
  tags: string[];
}

const catalogue: Array<[string, string]> = [
  ["pencil", "study writing essay"],
  ["bulb", "study idea thinking"],
  ["star", "study general"],
  ["coffee", "study general"],
  ["squiggle", "study general"],
  ["book", "study reading literature history"],
  ["nodes", "distributed network graph systems"],
  ["clock", "time distributed clocks scheduling"],
  ["server", "server systems database cloud distributed"],
  ["envelope", "message network email communication"],
  ["sync", "sync replication distributed consistency"],
  ["lock", "security cryptography concurrency locks"],
  ["router", "network routing internet"],
  ["layers", "network layers stack architecture"],
  ["wifi", "network wireless internet"],
  ["globe", "internet geography world international"],
  ["braces", "programming code software"],
  ["tree", "data-structures trees algorithms"],
  ["list", "data-structures linked-list pointers"],
  ["array", "data-structures arrays memory"],
  ["chip", "hardware computer architecture electronics"],
  ["integral", "calculus maths integration"],
  ["sine", "maths trigonometry waves signals physics"],
  ["sigma", "maths sums series statistics"],
  ["pi", "maths geometry"],
  ["triangle", "maths geometry trigonometry"],
  ["axes", "maths graphs functions economics"],
  ["bell", "statistics probability psychology research"],
  ["atom", "physics chemistry science"],
  ["flask", "chemistry lab science biology"],
  ["dna", "biology genetics science"],
  ["leaf", "biology ecology environment"],
  ["brain", "psychology neuroscience thinking"],
  ["eye", "psychology perception art"],
  ["bubble", "language communication sociology"],
  ["quill", "writing literature history english"],
  ["scales", "law ethics justice philosophy"],
  ["coins", "economics finance business accounting"],
  ["chart", "business statistics economics data"],
  ["palette", "art design visual"],
  ["note", "music audio"],
];

/** Every built-in doodle with its tags, in library order. */
export const doodleCatalogue: readonly DoodleEntry[] = catalogue.map(([id, tags]) => ({ id, tags: tags.split(" ") }));

export const defaultDoodles: readonly string[] = ["pencil", "bulb", "star", "coffee", "squiggle", "book"];

export const doodleApi = {
  saved: (courseId: number) => invoke<string[] | null>("course_doodles", { courseId }),
  pick: (courseId: number) =>
    invoke<string[]>("pick_course_doodles", {
      courseId,
      library: doodleCatalogue.map(({ id, tags }) => ({ id, tags: [...tags] })),
    }),
};

/** Up to six doodles whose tags the text names, best first, filled up with the defaults. */
export function doodlesForText(text: string): string[] {
  const haystack = text.toLowerCase();
  const scored = doodleCatalogue
    .map((entry, order) => ({
      id: entry.id,
      order,
      score: entry.tags.filter(
        (tag) => tag !== "study" && tag !== "general" && haystack.includes(tag.replace("-", " ")),
      ).length,
    }))
    .filter((entry) => entry.score > 0)
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .map((entry) => entry.id);
  for (const id of defaultDoodles) if (!scored.includes(id)) scored.push(id);
  return scored.slice(0, 6);
}
