import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { errorText, type Course } from "../../api";
import { useApp, type Route } from "../../state";
import { ButtonBase, courseBadge, focusQuietly, Icon, type IconName } from "../../ui";

const tools: Array<{ name: "cards" | "library" | "settings"; label: string; icon: IconName }> = [
  { name: "cards", label: "Flashcards", icon: "cards" },
  { name: "library", label: "Library", icon: "library" },
  { name: "settings", label: "Settings", icon: "settings" },
];

function RailItem(props: {
  id: string;
  label: string;
  title: string;
  active?: boolean;
  /** The rail's one Tab stop. */
  stop: boolean;
  onKeyDown: (event: KeyboardEvent<HTMLButtonElement>) => void;
  onFocus: () => void;
  className?: string;
  onClick: () => void;
  disabled?: boolean;
  children: ReactNode;
}) {
  const { id, label, title, active = false, stop, onKeyDown, onFocus, className, onClick, disabled, children } = props;
  return (
    <ButtonBase
      data-rail={id}
      className={["rail-item", className, active && "active"].filter(Boolean).join(" ")}
      aria-label={label}
      title={title}
      aria-current={active ? "page" : undefined}
      tabIndex={stop ? 0 : -1}
      disabled={disabled}
      onClick={onClick}
      onKeyDown={onKeyDown}
      onFocus={onFocus}
    >
      {children}
    </ButtonBase>
  );
}

function courseTitle(course: Course): string {
  return course.syllabusFileId === null ? `${course.name} · no syllabus yet` : course.name;
}

const railKeys: Record<string, (at: number, count: number) => number> = {
  ArrowDown: (at, count) => (at + 1) % count,
  ArrowUp: (at, count) => (at - 1 + count) % count,
  Home: () => 0,
  End: (_, count) => count - 1,
};

/** Whether the list scrolls further up and further down from where it stands. */
function moreOf(list: HTMLElement): { above: boolean; below: boolean } {
  return {
    above: list.scrollTop > 1,
    below: list.scrollTop + list.clientHeight < list.scrollHeight - 1,
  };
}

/** The list's scroll that brings `item` fully into view, moving it as little as it can. */
function scrollToShow(list: HTMLElement, item: HTMLElement): void {
  const top = item.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
  const bottom = top + item.offsetHeight;
  const margin = 8;
  if (top - margin < list.scrollTop) list.scrollTop = Math.max(0, top - margin);
  else if (bottom + margin > list.scrollTop + list.clientHeight) list.scrollTop = bottom + margin - list.clientHeight;
}

/**
 * The navigation rail: all assignments, one item per course (a list that scrolls on its
 * own, with a fade at an end where there is more), adding a course, and the tools. It is one
 * Tab stop: the arrow keys, Home and End move through its items.
 */
export function Rail() {
  const { route, courses, go, back, pickFolder, importing, toast } = useApp();
  const current: Route = route ?? { name: "home" };
  const courseId = "courseId" in current ? current.courseId : undefined;
  const tool = (name: Route["name"]) => () => (current.name === name ? back({ name: "home" }) : go({ name } as Route));
  const [flashcards, library, settings] = tools;
  const rail = useRef<HTMLElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const activeId =
    current.name === "home" && courseId === undefined
      ? "all"
      : courseId !== undefined && courses.some((course) => course.id === courseId)
        ? `course-${courseId}`
        : tools.some((entry) => entry.name === current.name)
          ? current.name
          : null;
  // The item the keyboard was last on; the active one again after every navigation.
  const [focused, setFocused] = useState<string | null>(null);
  const routeKey = JSON.stringify(current);
  useEffect(() => setFocused(null), [routeKey]);
  const ids = ["all", ...courses.map((course) => `course-${course.id}`), "add", ...tools.map((entry) => entry.name)];
  const stopId =
    [focused, activeId].find((id) => id !== null && ids.includes(id) && !(id === "add" && importing)) ?? "all";

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    const move = railKeys[event.key];
    if (!move || event.altKey || event.ctrlKey || event.metaKey || !rail.current) return;
    const items = [...rail.current.querySelectorAll<HTMLButtonElement>("[data-rail]")].filter((item) => !item.disabled);
    const at = items.findIndex((item) => item === document.activeElement);
    if (items.length === 0 || at < 0) return;
    event.preventDefault();
    focusQuietly(items[move(at, items.length)] ?? null);
  };

  // The fade at either end of the course list, where it scrolls further.
  const [more, setMore] = useState({ above: false, below: false });
  useEffect(() => {
    const box = list.current;
    if (!box) return;
    const update = () =>
      setMore((last) => {
        const now = moreOf(box);
        return now.above === last.above && now.below === last.below ? last : now;
      });
    update();
    box.addEventListener("scroll", update, { passive: true });
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    sizes?.observe(box);
    return () => {
      box.removeEventListener("scroll", update);
      sizes?.disconnect();
    };
  }, [courses.length]);

  // The active course stays in view, at once (no smooth scroll left running under a click).
  useLayoutEffect(() => {
    const box = list.current;
    const item = courseId === undefined ? null : box?.querySelector<HTMLElement>(`[data-rail="course-${courseId}"]`);
    if (box && item) scrollToShow(box, item);
  }, [courseId, courses.length]);

  const item = (id: string) => ({
    id,
    stop: id === stopId,
    onKeyDown,
    onFocus: () => setFocused(id),
  });
  const toolItem = (entry: (typeof tools)[number]) => (
    <RailItem
      key={entry.name}
      {...item(entry.name)}
      label={entry.label}
      title={entry.label}
      active={current.name === entry.name}
      onClick={tool(entry.name)}
    >
      <Icon name={entry.icon} size="md" />
    </RailItem>
  );
  const fade = [more.above && "more-above", more.below && "more-below"].filter(Boolean).join(" ");
  return (
    <nav className="rail" aria-label="Courses and tools" ref={rail}>
      <RailItem
        {...item("all")}
        label="All assignments"
        title="All assignments"
        active={current.name === "home" && courseId === undefined}
        onClick={() => go({ name: "home" })}
      >
        <Icon name="home" size="md" />
      </RailItem>
      <div className="sep" role="separator" />
      {/* The courses scroll on their own, so adding a course and the tools stay in reach however many there are. */}
      <div className={fade ? `rail-courses ${fade}` : "rail-courses"} ref={list}>
        {courses.map((course) => (
          <RailItem
            key={course.id}
            {...item(`course-${course.id}`)}
            label={`${courseBadge(course.name)}, ${course.name}`}
            title={courseTitle(course)}
            className={course.syllabusFileId === null ? "course waiting" : "course"}
            active={courseId === course.id}
            onClick={() => go({ name: "home", courseId: course.id })}
          >
            <span aria-hidden="true">{courseBadge(course.name)}</span>
          </RailItem>
        ))}
      </div>
      <RailItem
        {...item("add")}
        label="Add a course"
        title="Add a course"
        className={importing ? "add is-busy" : "add"}
        disabled={importing}
        onClick={() => void pickFolder().catch((failure: unknown) => toast(errorText(failure), "error"))}
      >
        <Icon name="plus" size="md" />
      </RailItem>
      <div className="sep" role="separator" />
      {toolItem(flashcards)}
      {toolItem(library)}
      <div className="grow" />
      {toolItem(settings)}
    </nav>
  );
}
