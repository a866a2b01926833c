import type { ReactNode } from "react";
import { errorText, type Course } from "../../api";
import { useApp, type Route } from "../../state";
import { courseBadge, Icon, type IconName } from "../../ui";

const tools: Array<{ name: "cards" | "library" | "settings"; label: string; icon: IconName }> = [
  { name: "cards", label: "Flashcards", icon: "cards" },
  { name: "library", label: "Library", icon: "library" },
  { name: "settings", label: "Settings", icon: "settings" },
];

function RailItem(props: {
  label: string;
  title: string;
  active?: boolean;
  className?: string;
  onClick: () => void;
  disabled?: boolean;
  children: ReactNode;
}) {
  const { label, title, active = false, className, onClick, disabled, children } = props;
  return (
    <button
      type="button"
      className={["rail-item", className, active && "active"].filter(Boolean).join(" ")}
      aria-label={label}
      title={title}
      aria-current={active ? "page" : undefined}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function courseTitle(course: Course): string {
  return course.syllabusFileId === null ? `${course.name} · no syllabus yet` : course.name;
}

/** The navigation rail: all assignments, one item per course, adding a course, and the tools. */
export function Rail() {
  const { route, courses, go, back, pickFolder, importing, toast } = useApp();
  const current: Route = route ?? { name: "home" };
  const courseId = "courseId" in current ? current.courseId : undefined;
  const tool = (name: Route["name"]) => () => (current.name === name ? back({ name: "home" }) : go({ name } as Route));
  const [flashcards, library, settings] = tools;
  const toolItem = (entry: (typeof tools)[number]) => (
    <RailItem
      key={entry.name}
      label={entry.label}
      title={entry.label}
      active={current.name === entry.name}
      onClick={tool(entry.name)}
    >
      <Icon name={entry.icon} size="md" />
    </RailItem>
  );
  return (
    <nav className="rail" aria-label="Courses and tools">
      <RailItem
        label="All assignments"
        title="All assignments"
        active={current.name === "home" && courseId === undefined}
        onClick={() => go({ name: "home" })}
      >
        <Icon name="home" size="md" />
      </RailItem>
      <div className="sep" role="separator" />
      {/* The courses scroll on their own, so the tools stay in reach however many there are. */}
      <div className="rail-courses">
        {courses.map((course) => (
          <RailItem
            key={course.id}
            label={`${courseBadge(course.name)}, ${course.name}`}
            title={courseTitle(course)}
            className={course.syllabusFileId === null ? "course waiting" : "course"}
            active={courseId === course.id}
            onClick={() => go({ name: "home", courseId: course.id })}
          >
            <span aria-hidden="true">{courseBadge(course.name)}</span>
          </RailItem>
        ))}
        <RailItem
          label="Add a course"
          title="Add a course"
          className={importing ? "add is-busy" : "add"}
          disabled={importing}
          onClick={() => void pickFolder().catch((failure: unknown) => toast(errorText(failure), "error"))}
        >
          <Icon name="plus" size="md" />
        </RailItem>
      </div>
      <div className="sep" role="separator" />
      {toolItem(flashcards)}
      {toolItem(library)}
      <div className="grow" />
      {toolItem(settings)}
    </nav>
  );
}
