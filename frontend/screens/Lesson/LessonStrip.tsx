import type { Lesson } from "../../api";
import { useApp } from "../../state";
import { BackButton, Pill, Strip, timeAgo } from "../../ui";
import { didCaption, type LessonPart } from "./lesson_view";

/** Back to where the student came from, the lesson's title, its part, what it is, and what they did in it. */
export function LessonStrip({
  courseId,
  title,
  part,
  record,
  sample,
  done,
}: {
  courseId: number;
  title: string;
  part: LessonPart | null;
  /** The stored lesson, once loaded. */
  record: Lesson | null | undefined;
  sample: boolean;
  /** Block events the student caused. */
  done: number;
}) {
  const { backLink } = useApp();
  return (
    <Strip>
      <BackButton {...backLink({ name: "board", courseId }, "Study")} />
      {title && (
        <h1 className="who" title={title}>
          {title}
        </h1>
      )}
      {part && (
        <Pill>
          <span>
            Part <b>{part.n}</b> of <b>{part.of}</b>
          </span>
        </Pill>
      )}
      {sample && <Pill>Sample lesson</Pill>}
      {record && (
        <Pill>
          “{record.topic}” · {timeAgo(record.createdAt)}
        </Pill>
      )}
      {done > 0 && <span className="caption">{didCaption(done)}</span>}
    </Strip>
  );
}
