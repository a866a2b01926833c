import { useApp, type Route } from "../state";
import { ErrorBoundary } from "../ui";
import type { ScreenSet } from "./screens";

/** A key that changes whenever the screen must be created afresh. */
function screenKey(route: Route): string {
  return JSON.stringify(route);
}

function RoutedScreen({ route, screens }: { route: Route; screens: ScreenSet }) {
  const { courses } = useApp();
  const S = screens;
  switch (route.name) {
    case "library":
      return <S.library />;
    case "cards":
      return <S.cards />;
    case "settings":
      return <S.settings key={route.tab ?? ""} tab={route.tab} />;
    case "home":
      break;
    default: {
      if (!courses.some((course) => course.id === route.courseId)) break;
      switch (route.name) {
        case "course":
          return <S.course courseId={route.courseId} />;
        case "session":
          return <S.session key={route.sessionId} courseId={route.courseId} sessionId={route.sessionId} />;
        case "lesson":
          return <S.lesson key={route.lessonId ?? ""} courseId={route.courseId} lessonId={route.lessonId} />;
        case "assignment":
          return (
            <S.assignment
              key={`${route.assignmentId}:${route.tab ?? ""}:${route.noteId ?? ""}`}
              courseId={route.courseId}
              assignmentId={route.assignmentId}
              fileId={route.fileId}
              tab={route.tab}
              noteId={route.noteId}
            />
          );
        case "board":
          return <S.board courseId={route.courseId} />;
      }
    }
  }
  const courseId =
    route.name === "home" && courses.some((course) => course.id === route.courseId) ? route.courseId! : null;
  return <S.home key={courseId ?? "all"} courseId={courseId} />;
}

/** The screen of the current route, each behind its own error boundary. */
export function ScreenRouter({ screens }: { screens: ScreenSet }) {
  const { route, courses, go } = useApp();
  if (courses.length === 0) return null;
  const current = route ?? { name: "home" };
  return (
    <ErrorBoundary
      resetKey={screenKey(current)}
      way={{ label: "Back to all assignments", onClick: () => go({ name: "home" }) }}
    >
      <RoutedScreen route={current} screens={screens} />
    </ErrorBoundary>
  );
}
