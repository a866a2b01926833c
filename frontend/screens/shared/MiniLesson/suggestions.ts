// What the mini-lesson dialog offers before the student types: the assignment to protect
// and the topics to pick from.
import type { CourseModel, CourseModelAssignment, Unit } from "../../../api";
import { unitPhase } from "../../../ui";

export const MAX_SUGGESTIONS = 8;

/** The unit going on today, else the first unit, else null. */
export function currentUnit(units: readonly Unit[], today?: string): Unit | null {
  return units.find((unit) => unitPhase(unit, today) === "now") ?? units[0] ?? null;
}

/** The assignments a lesson can protect: those read with questions. */
export function protectable(model: CourseModel | null): CourseModelAssignment[] {
  return model?.assignments.filter((assignment) => assignment.questions.length > 0) ?? [];
}

/** The assignment protected at first: the first with questions and a due date, else none. */
export function firstProtected(model: CourseModel | null): CourseModelAssignment | null {
  return protectable(model).find((assignment) => assignment.due) ?? null;
}

/** The protected assignment's question concepts, then the current unit's concepts; no repeats, at most eight. */
export function lessonSuggestions(model: CourseModel | null, protectedId: number | null, today?: string): string[] {
  if (!model) return [];
  const chosen = model.assignments.find((assignment) => assignment.id === protectedId);
  const fromQuestions = chosen?.questions.flatMap((question) => question.concepts) ?? [];
  const fromUnit = currentUnit(model.units, today)?.concepts.map((concept) => concept.name) ?? [];
  return [...new Set([...fromQuestions, ...fromUnit])].slice(0, MAX_SUGGESTIONS);
}
