// Which doodles the background draws: each course's doodles, asked of the program at most
// once per course in a run, and forgotten with the course (its id may come back on another).
import { useEffect, useSyncExternalStore } from "react";
import {
  courseModelApi,
  defaultDoodles,
  doodleApi,
  doodleCatalogue,
  doodlesForText,
  errorText,
  type CourseModel,
} from "../../api";
import { forgetWith, useApp } from "../../state";

const cache = new Map<number, string[]>();
/** The asking of each course's doodles; an answer lands only while its asking is current. */
const requested = new Map<number, object>();
let cacheVersion = 0;
const cacheSubscribers = new Set<() => void>();
const changed = () => {
  cacheVersion++;
  for (const notify of [...cacheSubscribers]) notify();
};
forgetWith("doodleChoices", (gone) => {
  for (const courseId of [...requested.keys(), ...cache.keys()]) {
    if (gone === null || gone.courseId === courseId) {
      requested.delete(courseId);
      cache.delete(courseId);
    }
  }
  changed();
});
const subscribeCache = (notify: () => void) => {
  cacheSubscribers.add(notify);
  return () => cacheSubscribers.delete(notify);
};
const readCacheVersion = () => cacheVersion;

const known = new Set(doodleCatalogue.map((entry) => entry.id));

function modelWords(name: string, model: CourseModel | null): string {
  const words = [name];
  if (model) {
    if (model.title) words.push(model.title);
    for (const unit of model.units) words.push(unit.title, ...unit.concepts.map((concept) => concept.name));
  }
  return words.join(" ");
}

async function chooseDoodles(courseId: number, courseName: string): Promise<string[]> {
  try {
    const saved = await doodleApi.saved(courseId);
    return saved ?? (await doodleApi.pick(courseId));
  } catch (failure) {
    console.warn(`doodle pick: ${errorText(failure)}`);
    const model = await courseModelApi.model(courseId).catch(() => null);
    return doodlesForText(modelWords(courseName, model));
  }
}

/** The doodles of a course (the defaults until they are known). */
export function useCourseDoodles(courseId: number | null, enabled: boolean): readonly string[] {
  const { courses } = useApp();
  useSyncExternalStore(subscribeCache, readCacheVersion, readCacheVersion);
  const name = courses.find((course) => course.id === courseId)?.name ?? "";
  useEffect(() => {
    if (!enabled || courseId === null || cache.has(courseId) || requested.has(courseId)) return;
    const asking = {};
    requested.set(courseId, asking);
    void chooseDoodles(courseId, name).then((ids) => {
      if (requested.get(courseId) !== asking) return;
      cache.set(
        courseId,
        ids.filter((id) => known.has(id)),
      );
      changed();
    });
  }, [courseId, enabled, name]);
  const ids = courseId === null ? undefined : cache.get(courseId);
  return ids && ids.length > 0 ? ids : defaultDoodles;
}
