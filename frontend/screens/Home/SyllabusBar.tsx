// Offered on a course's Home while the course has no syllabus: add one, or not now.
import { useState } from "react";
import { coursesApi, errorText, openDialog, type Course } from "../../api";
import { getPrefs, pathsOf, setPrefs, useApp } from "../../state";
import { Button, Icon } from "../../ui";

export const syllabusExtensions = ["pdf", "docx", "doc", "txt", "md", "html", "rtf"];

export function SyllabusBar({ course }: { course: Course }) {
  const { refresh, readCourse, toast } = useApp();
  const [adding, setAdding] = useState(false);

  const add = async () => {
    const [file] = pathsOf(
      await openDialog({
        title: `Choose the syllabus for ${course.name}`,
        multiple: false,
        directory: false,
        filters: [{ name: "Syllabus", extensions: syllabusExtensions }],
      }),
    );
    if (file === undefined) return;
    setAdding(true);
    try {
      await coursesApi.addCourseFiles(course.id, [file]);
      await refresh();
      void readCourse(course.id);
    } catch (failure) {
      toast(errorText(failure), "error");
    } finally {
      setAdding(false);
    }
  };

  return (
    <div className="syllabus-bar arrive" role="region" aria-label="No syllabus yet">
      <Icon name="file" />
      <p className="body">
        I don’t have a syllabus for {course.name} yet. With one, I can find your units and deadlines.
      </p>
      <Button variant="primary" icon="plus" loading={adding} onClick={() => void add()}>
        Add syllabus
      </Button>
      <Button variant="quiet" onClick={() => setPrefs({ syllabusQuiet: [...getPrefs().syllabusQuiet, course.id] })}>
        Not now
      </Button>
    </div>
  );
}
