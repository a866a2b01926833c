import { useEffect, useState } from "react";
import { coursesApi, errorText, type CourseFile } from "../api";

/** The first course file of that name, from the imported courses. */
export function useCourseFile(name: string): CourseFile | string | null {
  const [found, setFound] = useState<CourseFile | string | null>(null);
  useEffect(() => {
    (async () => {
      for (const course of await coursesApi.listCourses()) {
        const file = (await coursesApi.listFiles(course.id)).find((candidate) => candidate.name === name);
        if (file) return file;
      }
      return `no course file ${name}`;
    })().then(setFound, (error: unknown) => setFound(errorText(error)));
  }, [name]);
  return found;
}
