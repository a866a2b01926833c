import type { Course } from "../../../api";
import { useApp } from "../../../state";
import { SegmentedControl } from "../../../ui";

export type CourseTab = "home" | "board" | "course";

const tabs: ReadonlyArray<readonly [CourseTab, string]> = [
  ["home", "Assignments"],
  ["board", "Study"],
  ["course", "Course"],
];

/** The course name and its three places: Assignments, Study and Course. */
export function CourseHeader({ course, tab }: { course: Course; tab: CourseTab }) {
  const { go } = useApp();
  return (
    <>
      <h1 className="who" title={course.name}>
        {course.name}
      </h1>
      <SegmentedControl
        label={`${course.name}: places`}
        value={tab}
        options={tabs}
        onChange={(name) => go({ name, courseId: course.id })}
      />
    </>
  );
}
