// Screen addresses, the navigation history and the titles of places.
import type { Course } from "../api";

export type SettingsTab = "account" | "preferences" | "help" | "general";

export type Route =
  | { name: "home"; courseId?: number }
  | { name: "board"; courseId: number }
  | { name: "course"; courseId: number }
  | {
      name: "assignment";
      courseId: number;
      assignmentId: number | null;
      fileId?: number;
      tab?: string;
      noteId?: number;
    }
  | { name: "lesson"; courseId: number; lessonId?: string }
  | { name: "session"; courseId: number; sessionId: number }
  | { name: "library" }
  | { name: "cards" }
  | { name: "settings"; tab?: SettingsTab };

export type RouteName = Route["name"];

export const MAX_HISTORY = 50;

function param(route: Route, key: "courseId" | "assignmentId" | "sessionId"): unknown {
  return (route as Record<string, unknown>)[key] ?? null;
}

/** Two routes are the same place when their names and course, assignment and session match. */
export function sameRoute(a: Route | null | undefined, b: Route | null | undefined): boolean {
  if (!a || !b) return false;
  return (
    a.name === b.name &&
    param(a, "courseId") === param(b, "courseId") &&
    param(a, "assignmentId") === param(b, "assignmentId") &&
    param(a, "sessionId") === param(b, "sessionId")
  );
}

/** The course id of a route, or null. */
export function routeCourseId(route: Route | null | undefined): number | null {
  return route ? ((param(route, "courseId") as number | null) ?? null) : null;
}

export interface Navigation {
  route: Route | null;
  history: Route[];
}

/** Going somewhere else records the current route; the same place only replaces it. */
export function navigate(state: Navigation, to: Route): Navigation {
  if (state.route && !sameRoute(state.route, to)) {
    return { route: to, history: [...state.history, state.route].slice(-MAX_HISTORY) };
  }
  return { route: to, history: state.history };
}

/** One step back, else to the fallback; unchanged with neither. */
export function goBack(state: Navigation, fallback?: Route): Navigation {
  if (state.history.length > 0) {
    return { route: state.history[state.history.length - 1], history: state.history.slice(0, -1) };
  }
  return fallback ? navigate(state, fallback) : state;
}

/** What a back button calls the place it returns to. */
export function routeTitle(route: Route, courses: readonly Course[]): string {
  switch (route.name) {
    case "home":
      return courses.find((course) => course.id === route.courseId)?.name ?? "Assignments";
    case "board":
      return "Study";
    case "course":
      return "Course";
    case "assignment":
      return route.assignmentId === null ? "Course files" : "Assignment";
    case "lesson":
      return "Lesson";
    case "session":
      return "Session";
    case "library":
      return "Library";
    case "cards":
      return "Flashcards";
    case "settings":
      return "Settings";
  }
}
