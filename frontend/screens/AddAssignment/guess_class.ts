// What the add-an-assignment dialog works out from the files alone: which class they look
// like, the name of the new assignment, and the folder names it shows. No React here.
import type { Course, FilePeek } from "../../api";

export interface ClassGuess {
  /** A course id, "new", or the open course id (null for none). */
  pick: number | "new" | null;
  kind: "match" | "other" | "new" | "none";
  line: string;
  name: string;
}

const COURSE_CODE = /\b([A-Z]{2,5})[ -]?(\d{3,4}[A-Z]?)\b/g;
const TITLE_AFTER_CODE = /^[ :·–-]+(\p{Lu}[\p{L} &,']{3,48})/u;
const MAX_ASSIGNMENT_NAME = 60;

/** A text reduced to its letters and digits, upper-cased. */
export function codeKey(text: string): string {
  return text.replace(/[^\p{L}\p{N}]/gu, "").toUpperCase();
}

const courseKey = (course: Course) => codeKey(course.code ?? course.name);

/** The words of a course's name that can tell it apart: runs of four letters or more. */
function nameWords(course: Course): string[] {
  return course.name.toLowerCase().match(/\p{L}{4,}/gu) ?? [];
}

/** The files' names and first pages as one text. */
function peekText(peeks: readonly FilePeek[]): string {
  return peeks.map((peek) => `${peek.name.replace(/[._-]+/g, " ")}\n${peek.text}`).join("\n");
}

/** Which class the files look like, from their names and first pages. */
export function guessClass(
  peeks: readonly FilePeek[],
  courses: readonly Course[],
  openCourseId: number | null,
): ClassGuess {
  const text = peekText(peeks);
  const lower = text.toLowerCase();
  const matches = [...text.matchAll(COURSE_CODE)];
  const codes = new Set(matches.map((match) => match[1] + match[2]));

  const scored = courses
    .map((course, order) => {
      const words = nameWords(course);
      const hits = words.filter((word) => lower.includes(word)).length;
      const score = (codes.has(courseKey(course)) ? 10 : 0) + (hits >= Math.min(2, words.length) ? hits : 0);
      return { course, score, order };
    })
    .filter((entry) => entry.score > 0)
    .sort((a, b) => b.score - a.score || a.order - b.order);

  const open = courses.find((course) => course.id === openCourseId) ?? null;
  const [best, second] = scored;
  if (best && (!second || best.score > second.score)) {
    if (!open || best.course.id === open.id) {
      return { pick: best.course.id, kind: "match", line: `These look like ${best.course.name} files.`, name: "" };
    }
    return {
      pick: best.course.id,
      kind: "other",
      line: `These look like ${best.course.name} files, not ${open.name} (the class you have open).`,
      name: "",
    };
  }
  if (!best) {
    const known = new Set(courses.map(courseKey));
    const foreign = matches.find((match) => !known.has(codeKey(match[0])));
    if (foreign) {
      const code = foreign[1] + foreign[2];
      const title = TITLE_AFTER_CODE.exec(text.slice((foreign.index ?? 0) + foreign[0].length));
      const name = title ? `${code} · ${title[1].trim().replace(/\s+/g, " ")}` : code;
      return {
        pick: "new",
        kind: "new",
        line: `These don’t match a class you’ve added. Found “${name}” on the first page.`,
        name,
      };
    }
  }
  return { pick: open?.id ?? null, kind: "none", line: "", name: "" };
}

/** The new assignment's name from the first file's name. */
export function nameFromFiles(names: readonly string[]): string {
  const first = names[0] ?? "New assignment";
  const dot = first.lastIndexOf(".");
  const stem = dot >= 0 ? first.slice(0, dot) : first;
  const name = stem.replace(/[_-]+/g, " ").replace(/\s+/g, " ").trim().slice(0, MAX_ASSIGNMENT_NAME).trim();
  return name || "New assignment";
}

/** A class name as a folder can hold it: each character a folder name cannot hold becomes a space. */
export function folderSafeName(name: string): string {
  return name
    .replace(/[<>:/\\|?*"]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

/** The platform's separator of folder names: a backslash on Windows, a slash elsewhere. */
export function pathSeparator(userAgent: string): "/" | "\\" {
  return /windows/i.test(userAgent) ? "\\" : "/";
}
