import type { Course } from "../../api";
import { useApp } from "../../state";
import { Icon, plural } from "../../ui";

/** The ledge under the pages: cards due, and the way to the course's Study board. */
export function HomeLedge({ course, dueCards }: { course: Course | null; dueCards: number }) {
  const { go } = useApp();
  return (
    <div className="home-ledge caption">
      {dueCards > 0 ? (
        <button type="button" className="ledge-link" onClick={() => go({ name: "cards" })}>
          <b>{plural(dueCards, "card")}</b> due · Review
        </button>
      ) : (
        <span>No cards due</span>
      )}
      {course ? (
        <button type="button" className="ledge-link" onClick={() => go({ name: "board", courseId: course.id })}>
          Study the course <Icon name="right" />
        </button>
      ) : (
        <span>Drop files anywhere to add an assignment</span>
      )}
    </div>
  );
}
