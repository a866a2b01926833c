// Speed of Home in the real program: every course's assignments loaded and the first page
// drawn, against the same lists loaded by the same commands and shown as plain rows.
import { useEffect, useRef, useState } from "react";
import { courseModelApi, setupApi, type Course } from "../api";
import { HomeScreen } from "../screens/Home";
import { AppProvider, AppStore } from "../state";
import { median, Report, RUNS, timeMount } from "./timings";

interface Row {
  course: string;
  name: string;
  due: string | null;
  status: string;
}

/** The same lists as plain rows: each course's model and setup progress, one row per assignment. */
function PlainRows({ courses }: { courses: Course[] }) {
  const [rows, setRows] = useState<Row[] | null>(null);
  useEffect(() => {
    void Promise.all(
      courses.map(async (course) => {
        const [model, progress] = await Promise.all([courseModelApi.model(course.id), setupApi.progress(course.id)]);
        const status = new Map(progress.map((entry) => [entry.assignmentId, entry.status]));
        return model.assignments.map((a) => ({
          course: course.name,
          name: a.name,
          due: a.due,
          status: status.get(a.id) ?? "new",
        }));
      }),
    ).then((lists) => setRows(lists.flat()));
  }, [courses]);
  if (rows === null) return null;
  return (
    <ul className="plain-done">
      {rows.map((row, index) => (
        <li key={index}>
          {row.course} · {row.name} · {row.due ?? "no date"} · {row.status}
        </li>
      ))}
    </ul>
  );
}

/** The first page is drawn: its hero line and its button. */
const homeShown = (root: HTMLElement) =>
  (root.querySelector(".page-hero")?.textContent ?? "") !== "" && root.querySelector(".page-actions .btn") !== null;

export function HomeTimings() {
  const host = useRef<HTMLDivElement>(null);
  const [figures, setFigures] = useState<Record<string, number> | null>(null);
  useEffect(() => {
    void (async () => {
      const store = new AppStore();
      const courses = await store.refresh();
      const total = (await Promise.all(courses.map((course) => courseModelApi.model(course.id)))).reduce(
        (sum, model) => sum + model.assignments.length,
        0,
      );
      const plain: number[] = [];
      const home: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        plain.push(
          await timeMount(
            host.current!,
            <AppProvider store={store}>
              <PlainRows courses={courses} />
            </AppProvider>,
            (root) => root.querySelectorAll(".plain-done li").length === total,
          ),
        );
        home.push(
          await timeMount(
            host.current!,
            <AppProvider store={store}>
              <HomeScreen courseId={null} />
            </AppProvider>,
            homeShown,
          ),
        );
      }
      setFigures({
        courses: courses.length,
        assignments: total,
        plainMs: median(plain),
        homeMs: median(home),
        firstHomeMs: home[0],
        ratio: median(home) / median(plain),
      });
    })();
  }, []);
  return (
    <>
      <Report figures={figures} />
      <div ref={host} />
    </>
  );
}
