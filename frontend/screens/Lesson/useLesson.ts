import { useEffect, useState } from "react";
import { courseModelApi, reportFailure, type Lesson } from "../../api";

/**
 * The stored lesson of this id: undefined while it loads (and after a failure, which is
 * reported, not shown), null when the system has none.
 */
export function useLesson(lessonId: string | undefined): Lesson | null | undefined {
  const [lesson, setLesson] = useState<Lesson | null>();
  useEffect(() => {
    if (lessonId === undefined) return;
    let current = true;
    courseModelApi.lesson(lessonId).then(
      (record) => current && setLesson(record),
      (failure: unknown) => reportFailure(failure),
    );
    return () => {
      current = false;
    };
  }, [lessonId]);
  return lesson;
}
