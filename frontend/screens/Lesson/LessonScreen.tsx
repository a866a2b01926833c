import { useState } from "react";
import { BoardColumn } from "../../board/render";
import { EmptyState, Icon } from "../../ui";
import { useCourseModel } from "../shared/Course";
import { MiniLessonDialog } from "../shared/MiniLesson";
import { LessonStrip } from "./LessonStrip";
import { LessonTray } from "./LessonTray";
import { lessonView } from "./lesson_view";
import { sampleLesson } from "./sample_lesson";
import { useLesson } from "./useLesson";
import "./lesson.css";

/**
 * A mini-lesson on the board, fully interactive but sending nothing: the stored lesson of
 * `lessonId`, or the built-in sample without one.
 */
export function LessonScreen({ courseId, lessonId }: { courseId: number; lessonId?: string }) {
  const record = useLesson(lessonId);
  const [done, setDone] = useState(0);
  const model = useCourseModel(courseId);
  const [making, setMaking] = useState(false);
  const sample = lessonId === undefined;
  const shown = sample ? lessonView(sampleLesson) : record ? lessonView(record.lesson) : null;

  return (
    <main className="screen with-tray lesson-screen">
      <LessonStrip
        courseId={courseId}
        title={shown?.title ?? ""}
        part={shown?.part ?? null}
        record={record}
        sample={sample}
        done={done}
      />
      <div className="lesson-board">
        {record === null && (
          <div className="board-column">
            <EmptyState title="This lesson is gone">It may have belonged to a course you removed.</EmptyState>
          </div>
        )}
        {shown && (
          <>
            {record && record.notes.length > 0 && (
              <ul className="board-column lesson-notes">
                {record.notes.map((note, index) => (
                  <li key={index} className="status-line">
                    <Icon name="lock" /> {note}
                  </li>
                ))}
              </ul>
            )}
            <BoardColumn blocks={shown.blocks} onEvent={() => setDone((count) => count + 1)} />
          </>
        )}
      </div>
      <LessonTray onMake={() => setMaking(true)} />
      {making && <MiniLessonDialog courseId={courseId} model={model} onClose={() => setMaking(false)} />}
    </main>
  );
}
