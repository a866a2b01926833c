import { courseModelApi, setupApi, type Course } from "../../api";
import { useApp } from "../../state";
import { useLoaded } from "../shared/Course";
import { courseEntries, homeOrder, type HomeEntry } from "./home_order";

async function loadEntries(courses: readonly Course[]): Promise<HomeEntry[]> {
  const perCourse = await Promise.all(
    courses.map(async (course) => {
      const [model, progress] = await Promise.all([courseModelApi.model(course.id), setupApi.progress(course.id)]);
      return courseEntries(course, model.assignments, progress);
    }),
  );
  return homeOrder(perCourse.flat());
}

/** Every page of these courses in Home order; null until the first load ends. Loaded again on `modelVersion` and when a course's assignment count changes. */
export function useHomeAssignments(courses: readonly Course[]): HomeEntry[] | null {
  const { modelVersion } = useApp();
  const key = `${modelVersion}|${courses.map((course) => `${course.id}:${course.assignmentCount}`).join(",")}`;
  return useLoaded(() => loadEntries(courses), key) ?? null;
}
