// The course model for this screen; the course screens' shared hook takes its place once it is in screens/shared.
import { useEffect, useState } from "react";
import { courseModelApi, type CourseModel } from "../../api";
import { useApp } from "../../state";

/** The course model, loaded again when the course or `modelVersion` changes; null until the first answer. */
export function useCourseModel(courseId: number): CourseModel | null {
  const { modelVersion } = useApp();
  const [model, setModel] = useState<CourseModel | null>(null);
  useEffect(() => {
    let live = true;
    courseModelApi.model(courseId).then(
      (loaded) => live && setModel(loaded),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [courseId, modelVersion]);
  return model;
}
