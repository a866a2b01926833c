import { courseModelApi, reportFailure, type Lesson } from "../../api";
import { useLoaded } from "../shared/Course";

/**
 * The stored lesson of this id: undefined while it loads (and after a failure, which is
 * reported, not shown), null when the system has none.
 */
export function useLesson(lessonId: string | undefined): Lesson | null | undefined {
  const load =
    lessonId === undefined
      ? null
      : () =>
          courseModelApi.lesson(lessonId).catch((failure: unknown) => {
            reportFailure(failure);
            throw failure;
          });
  return useLoaded(load, lessonId ?? "");
}
