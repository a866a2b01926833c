import { useApp } from "../../state";
import { SessionScreen } from "./SessionScreen";

/** The session screen for a route: its course from the course list (the router shows it only for a listed course). */
export function SessionRoute({ courseId, sessionId }: { courseId: number; sessionId: number }) {
  const { courses } = useApp();
  const course = courses.find((each) => each.id === courseId);
  return course ? <SessionScreen course={course} sessionId={sessionId} /> : null;
}
