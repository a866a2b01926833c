import { useState } from "react";
import { coursesApi, errorText, type Course } from "../../api";
import { useApp, withScanNotice } from "../../state";
import { Block, Button, EmptyState, Icon, plural, Strip } from "../../ui";
import { CourseFolders } from "./CourseFolders";
import { RemoveCourseDialog } from "./RemoveCourseDialog";
import "./library.css";

/** The course folders the system knows: add one, rescan one, remove one (its folder untouched), or open one. */
export function LibraryScreen() {
  const { courses, go, refresh, pickFolder, importing, importError, toast, removeCourse } = useApp();
  const [confirming, setConfirming] = useState<Course | null>(null);
  const [removing, setRemoving] = useState(false);
  const [rescanning, setRescanning] = useState<number | null>(null);

  const rescan = async (course: Course) => {
    setRescanning(course.id);
    try {
      const scanned = await coursesApi.rescanCourse(course.id);
      await refresh();
      toast(withScanNotice(`Rescanned ${scanned.name} · ${plural(scanned.fileCount, "file")}`, scanned));
    } catch (failure) {
      toast(errorText(failure), "error");
    } finally {
      // A rescan of another course started meanwhile keeps its own mark.
      setRescanning((marked) => (marked === course.id ? null : marked));
    }
  };

  const remove = async (course: Course) => {
    setRemoving(true);
    try {
      await removeCourse(course.id);
    } catch (failure) {
      toast(errorText(failure), "error");
      setRemoving(false);
      return;
    }
    setConfirming(null);
    setRemoving(false);
    try {
      await refresh();
      toast(`Removed ${course.name}. Its folder is untouched.`);
    } catch (failure) {
      toast(errorText(failure), "error");
    }
  };

  return (
    <main className={importError ? "screen no-tray library-screen with-error" : "screen no-tray library-screen"}>
      <Strip>
        <h1 className="who">Library</h1>
        <span className="spacer" />
        <Button
          icon="plus"
          loading={importing}
          onClick={() => void pickFolder().catch((failure: unknown) => toast(errorText(failure), "error"))}
        >
          Add a course folder
        </Button>
      </Strip>
      {importError && (
        <p className="status-line bad library-error" role="alert">
          <Icon name="x" /> {importError}
        </p>
      )}
      <div className="library-columns">
        <CourseFolders
          courses={courses}
          rescanning={rescanning}
          onRescan={(course) => void rescan(course)}
          onRemove={setConfirming}
          onOpen={(course) => go({ name: "course", courseId: course.id })}
        />
        <Block kicker="Sources the ardel used" className="library-sources">
          <EmptyState title="No sources yet">
            When I explain something, I'll cite where it comes from — your textbook, course notes or the web — and keep
            the list here.
          </EmptyState>
        </Block>
      </div>
      {confirming && (
        <RemoveCourseDialog
          course={confirming}
          removing={removing}
          onKeep={() => setConfirming(null)}
          onRemove={() => void remove(confirming)}
        />
      )}
    </main>
  );
}
