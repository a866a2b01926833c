// Which classes the class step shows as cards and which in the list beyond them. No React here.
import type { Course } from "../../api";
import type { ClassGuess } from "./guess_class";

/** Classes shown as cards, the best match and the open class among them; the rest go in a list. */
export const CLASS_CARDS = 5;

export interface ClassChoices {
  /** The best match first, then the open class, then the first classes in their order. */
  cards: Course[];
  /** Every other class, in course order. */
  rest: Course[];
  /** Whether "A new class" is the best match, and so comes first. */
  newFirst: boolean;
}

/** The guess's class when it is a real match (not a guess of "none"). */
export function bestMatch(guess: ClassGuess | null): number | "new" | null {
  return guess && guess.kind !== "none" ? guess.pick : null;
}

export function classChoices(
  courses: readonly Course[],
  guess: ClassGuess | null,
  openCourseId: number | null,
): ClassChoices {
  const best = bestMatch(guess);
  // The open class is often the best match too: it leads once.
  const leading = [...new Set([best, openCourseId])].filter((id): id is number => typeof id === "number");
  const ordered = [
    ...leading.map((id) => courses.find((course) => course.id === id)).filter((course) => course !== undefined),
    ...courses.filter((course) => !leading.includes(course.id)),
  ];
  const cards = ordered.slice(0, CLASS_CARDS);
  return {
    cards,
    rest: courses.filter((course) => !cards.includes(course)),
    newFirst: best === "new",
  };
}

/** The classes whose name or code holds the search text, ignoring case and spaces at its ends. */
export function findClasses(courses: readonly Course[], search: string): Course[] {
  const wanted = search.trim().toLowerCase();
  if (wanted === "") return [...courses];
  return courses.filter(
    (course) => course.name.toLowerCase().includes(wanted) || (course.code ?? "").toLowerCase().includes(wanted),
  );
}
