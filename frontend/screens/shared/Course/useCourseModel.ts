import { courseModelApi, type CourseModel } from "../../../api";
import { useApp } from "../../../state";
import { useLoaded } from "./use_loaded";

/** The course model, loaded again when the course or `modelVersion` changes; null until the first answer, the previous model kept while a reload runs. */
export function useCourseModel(courseId: number): CourseModel | null {
  const { modelVersion } = useApp();
  return useLoaded(() => courseModelApi.model(courseId), `${courseId}:${modelVersion}`) ?? null;
}

/** Whether the syllabus has been read: a reading time, or at least one unit. */
export function isRead(model: CourseModel): boolean {
  return model.readAt !== null || model.units.length > 0;
}
