import type { Course } from "../../api";
import { Block, Button, Icon, plural } from "../../ui";
import { FolderPath } from "./FolderPath";

/** What a course folder holds, as its row says under the path. */
export function folderSummary(course: Course): string {
  const counts = `${plural(course.fileCount, "file")} · ${plural(course.assignmentCount, "assignment")}`;
  return course.syllabusFileId === null ? counts : `${counts} · syllabus found`;
}

/** The course folders the system knows, each with its rescan and remove buttons and a row that opens it. */
export function CourseFolders({
  courses,
  rescanning,
  onRescan,
  onRemove,
  onOpen,
}: {
  courses: Course[];
  /** The course being rescanned, if any. */
  rescanning: number | null;
  onRescan: (course: Course) => void;
  onRemove: (course: Course) => void;
  onOpen: (course: Course) => void;
}) {
  return (
    <Block
      kicker="Your folders"
      aside={
        <span className="caption library-aside">
          <Icon name="lock" /> read-only
        </span>
      }
      className="library-folders"
    >
      <ul className="library-list">
        {courses.map((course) => (
          <li key={course.id} className="library-course">
            <div className="library-group-head">
              <h3 className="heading">{course.name}</h3>
              <Button
                variant="quiet"
                icon="refresh"
                loading={rescanning === course.id}
                aria-label={`Rescan ${course.name}`}
                onClick={() => onRescan(course)}
              >
                Rescan
              </Button>
              <Button
                variant="quiet"
                icon="trash"
                aria-label={`Remove ${course.name}`}
                onClick={() => onRemove(course)}
              >
                Remove
              </Button>
            </div>
            <button type="button" className="list-row library-folder" onClick={() => onOpen(course)}>
              <Icon name="folder" size="md" />
              <span className="library-folder-text">
                <FolderPath path={course.folder} />
                <span className="caption">{folderSummary(course)}</span>
              </span>
              <Icon name="right" />
            </button>
          </li>
        ))}
      </ul>
    </Block>
  );
}
