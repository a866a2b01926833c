import { courseModelApi, setupApi, type Course } from "../../api";
import { useApp } from "../../state";
import { useLoad } from "../shared/Course";
import { courseEntries, homeOrder, type HomeEntry } from "./home_order";

export interface HomeLoad {
  /** The pages of the courses that loaded, in Home order. */
  entries: HomeEntry[];
  /** The courses whose assignments could not be loaded. */
  failed: Course[];
}

async function loadEntries(courses: readonly Course[]): Promise<HomeLoad> {
  const perCourse = await Promise.allSettled(
    courses.map(async (course) => {
      const [model, progress] = await Promise.all([courseModelApi.model(course.id), setupApi.progress(course.id)]);
      return courseEntries(course, model.assignments, progress);
    }),
  );
  const entries = perCourse.flatMap((outcome) => (outcome.status === "fulfilled" ? outcome.value : []));
  const failed = courses.filter((_, index) => perCourse[index].status === "rejected");
  return { entries: homeOrder(entries), failed };
}

/**
 * Every page of these courses in Home order (null until the first load ends), the courses
 * that failed to load, and a way to try them again. Loaded again on `modelVersion` and
 * when a course's assignment count changes; one failing course leaves the others shown.
 */
export function useHomeAssignments(courses: readonly Course[]): {
  entries: HomeEntry[] | null;
  failed: Course[];
  retry: () => void;
} {
  const { modelVersion } = useApp();
  const key = `${modelVersion}|${courses.map((course) => `${course.id}:${course.assignmentCount}`).join(",")}`;
  const { value, retry } = useLoad(() => loadEntries(courses), key);
  return { entries: value?.entries ?? null, failed: value?.failed ?? [], retry };
}

/** "Biology", "Biology and Chemistry", "Biology, Chemistry and Physics". */
export function namesText(courses: readonly Course[]): string {
  const names = courses.map((course) => course.name);
  return names.length <= 1 ? (names[0] ?? "") : `${names.slice(0, -1).join(", ")} and ${names[names.length - 1]}`;
}
