import { courseModelApi, type Lesson } from "../../../api";
import { useApp } from "../../../state";
import { useLoaded } from "./use_loaded";

/** The course's lessons, newest first; null until loaded; loaded again when the course or `modelVersion` changes. */
export function useLessons(courseId: number): Lesson[] | null {
  const { modelVersion } = useApp();
  return useLoaded(() => courseModelApi.lessons(courseId), `${courseId}:${modelVersion}`) ?? null;
}
