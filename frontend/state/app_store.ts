// The application state: account, courses, route and history, imports, drops, the toast,
// the pending Add-an-assignment request, reading states and the setup request. A plain
// store (no React): screens read it through `useApp`, tests drive it directly.
import {
  accountApi,
  courseModelApi,
  coursesApi,
  errorText,
  dragEvents,
  listen,
  openDialog,
  type Account,
  type Course,
  type CourseReadReport,
  type DragPaths,
  type PathInfo,
  type ReadProgress,
  type Unlisten,
} from "../api";
import { plural, type ToastKind } from "../ui";
import { withScanNotice } from "./scan_notice";
import { getPrefs, setPrefs } from "./prefs";
import { pathsOf, isPicturePath } from "./photos";
import { goBack, navigate, type Route } from "./routes";
import { keepCourses, keptCourses, rememberStart } from "./start_hint";
import { forgetAtSignOut, forgetCourse, forgetWith, type GoneCourse } from "./kept_stores";

export const TOAST_MS = 3500;

/** A route into something of a removed course. */
const routeOf = (route: Route, gone: GoneCourse) => "courseId" in route && route.courseId === gone.courseId;

export interface ReadingState {
  progress: ReadProgress | null;
  summary: CourseReadReport | null;
  error: string | null;
  busy: boolean;
}

export interface Intake {
  courseId: number | null;
  files: PathInfo[];
  preselect: number | null;
}

export interface SetupRequest {
  courseId: number;
  assignmentId: number;
  change: boolean;
}

export type PhotoDrop = (paths: string[]) => void;

export interface AppSnapshot {
  account: Account | null | undefined;
  /** Drawn from the last start's course list: taken as signed in until the account answers. */
  accountKept: boolean;
  offline: boolean;
  courses: Course[];
  loaded: boolean;
  /** The courses are the last start's list, not yet read in this run. */
  coursesKept: boolean;
  /** The first course list could not be read; the window offers to try again. */
  loadError: string | null;
  route: Route | null;
  history: Route[];
  importing: boolean;
  importError: string | null;
  dragOver: boolean;
  dragHint: string | null;
  toastText: string | null;
  toastKind: ToastKind;
  intake: Intake | null;
  modelVersion: number;
  reading: Record<number, ReadingState>;
  setupFor: SetupRequest | null;
}

const initial: AppSnapshot = {
  account: undefined,
  accountKept: false,
  offline: false,
  courses: [],
  loaded: false,
  coursesKept: false,
  loadError: null,
  route: null,
  history: [],
  importing: false,
  importError: null,
  dragOver: false,
  dragHint: null,
  toastText: null,
  toastKind: "done",
  intake: null,
  modelVersion: 0,
  reading: {},
  setupFor: null,
};

export const dropHints = {
  photo: "Drop a photo of your work to show the ardel, or files to add an assignment",
  courses: "Drop files to add an assignment, or a folder to add a course",
  first: "Drop a course folder, or an assignment’s files",
} as const;

export class AppStore {
  private snapshot: AppSnapshot;
  private readonly subscribers = new Set<() => void>();
  private photoDrop: PhotoDrop | null = null;
  private toastTimer: ReturnType<typeof setTimeout> | undefined;
  private started = false;

  /** `start` sets what differs from a fresh page's state (the build draws a state ahead of time). */
  constructor(start: Partial<AppSnapshot> = {}) {
    this.snapshot = { ...initial, ...start };
  }

  /** A store for a start that was signed in last time with courses: Home with the kept course
   * list at once, corrected as the account and the courses answer. Else a fresh store. */
  static fromKeptStart(): AppStore {
    const courses = keptCourses();
    return courses
      ? new AppStore({ courses, loaded: true, coursesKept: true, accountKept: true, route: { name: "home" } })
      : new AppStore();
  }

  getSnapshot = (): AppSnapshot => this.snapshot;

  subscribe = (notify: () => void): (() => void) => {
    this.subscribers.add(notify);
    return () => this.subscribers.delete(notify);
  };

  private set(change: Partial<AppSnapshot> | ((state: AppSnapshot) => Partial<AppSnapshot>)): void {
    const partial = typeof change === "function" ? change(this.snapshot) : change;
    this.snapshot = { ...this.snapshot, ...partial };
    for (const notify of [...this.subscribers]) notify();
  }

  /** Asks for the account and the courses, once. */
  load = (): void => {
    if (this.started) return;
    this.started = true;
    accountApi.account().then(
      (account) => {
        rememberStart(account !== null);
        if (account !== null) this.keepReadCourses();
        this.set({ account, accountKept: false });
      },
      () => this.set({ offline: true }),
    );
    void this.firstLoad();
  };

  /** Whether the account (or that it can't be known) and the first course list have arrived. */
  settled = (): boolean => {
    const { account, offline, loaded, loadError } = this.snapshot;
    return (loaded || loadError !== null) && (account !== undefined || offline);
  };

  /** Loads (once), and follows readings and drops until stopped. */
  start = (): (() => void) => {
    this.load();
    const forgetting = [
      forgetWith("readings", (gone) =>
        this.set((state) => ({
          reading:
            gone === null
              ? {}
              : Object.fromEntries(Object.entries(state.reading).filter(([id]) => Number(id) !== gone.courseId)),
        })),
      ),
      forgetWith("history", (gone) =>
        this.set((state) => ({ history: gone === null ? [] : state.history.filter((route) => !routeOf(route, gone)) })),
      ),
    ];
    const subscriptions: Array<Promise<Unlisten>> = [
      courseModelApi.onProgress(this.onProgress),
      listen<DragPaths>(dragEvents.enter, () => this.dragEnter()),
      listen(dragEvents.over, () => this.set({ dragOver: true })),
      listen(dragEvents.leave, () => this.set({ dragOver: false, dragHint: null })),
      listen<DragPaths>(dragEvents.drop, (payload) => void this.drop(payload?.paths ?? [])),
    ];
    return () => {
      for (const stop of forgetting) stop();
      for (const subscription of subscriptions)
        subscription.then(
          (stop) => stop(),
          () => {},
        );
      clearTimeout(this.toastTimer);
    };
  };

  /** The first course list; a failure leaves the window offering to try again, and takes
   * away what was drawn from the last start's list, as it can no longer be taken as current. */
  firstLoad = async (): Promise<void> => {
    this.set({ loadError: null });
    try {
      const courses = await this.refresh();
      if (courses.length > 0) {
        // A start drawn from the kept course list may have gone on from Home already.
        if (this.snapshot.route === null) this.set({ route: { name: "home" } });
        if (!getPrefs().setupDone) setPrefs({ setupDone: true, folders: "own" });
      }
    } catch (failure) {
      const withdrawn = this.snapshot.coursesKept ? { courses: [], loaded: false, coursesKept: false } : {};
      this.set({ ...withdrawn, loadError: errorText(failure) });
    }
  };

  /** A sign-in that says something once (the token lasts this run only) shows it as a toast. */
  signedIn = (account: Account): void => {
    rememberStart(true);
    this.keepReadCourses();
    this.set({ account, accountKept: false, offline: false });
    if (account.notice) this.toast(account.notice, "note");
  };
  signedOut = (): void => {
    rememberStart(false);
    forgetAtSignOut();
    this.set({ account: null, accountKept: false });
  };

  /** Removes a course (its folder untouched) and everything the window keeps about it, its
   * assignments and its sessions. Its assignments are asked for first: a course whose
   * assignments cannot be told is not removed, so nothing of it can reach a course given
   * its ids later. */
  removeCourse = async (courseId: number): Promise<void> => {
    const assignments = await coursesApi.listAssignments(courseId);
    await coursesApi.removeCourse(courseId);
    forgetCourse({ courseId, assignmentIds: assignments.map((assignment) => assignment.id) });
  };

  refresh = async (): Promise<Course[]> => {
    const courses = await coursesApi.listCourses();
    if (this.snapshot.account) keepCourses(courses);
    this.set({ courses, loaded: true, coursesKept: false, loadError: null });
    const prefs = getPrefs();
    if (courses.length > 0 && !prefs.setupDone && prefs.setupStep > 0) setPrefs({ setupDone: true });
    return courses;
  };

  /** Keeps the course list for the next start once it was read in this run. */
  private keepReadCourses(): void {
    const { loaded, coursesKept, courses } = this.snapshot;
    if (loaded && !coursesKept) keepCourses(courses);
  }

  go = (route: Route): void => this.set((state) => navigate(state, route));
  back = (fallback?: Route): void => this.set((state) => goBack(state, fallback));

  toast = (text: string, kind: ToastKind = "done"): void => {
    clearTimeout(this.toastTimer);
    this.set({ toastText: text, toastKind: kind });
    this.toastTimer = setTimeout(() => this.set({ toastText: null }), TOAST_MS);
  };

  bumpModel = (): void => this.set((state) => ({ modelVersion: state.modelVersion + 1 }));

  importFolder = async (folder: string): Promise<void> => {
    this.set({ importing: true, importError: null });
    try {
      const imported = await coursesApi.importCourse(folder);
      await this.refresh().catch(() => {
        // The course is in: show it now and read the list again in the background.
        this.set((state) => ({
          courses: state.courses.some((course) => course.id === imported.course.id)
            ? state.courses
            : [...state.courses, imported.course],
          loaded: true,
        }));
        this.refresh().catch(() => {});
      });
      const { name, fileCount } = imported.course;
      this.go({ name: "home", courseId: imported.course.id });
      this.toast(
        withScanNotice(
          imported.truncated
            ? `Added ${name} — big folder, so I read the first 2,000 files`
            : `Added ${name} · ${plural(fileCount, "file")}`,
          imported,
        ),
      );
    } catch (failure) {
      this.set({ importError: errorText(failure) });
    } finally {
      this.set({ importing: false });
    }
  };

  pickFolder = async (): Promise<void> => {
    const [folder] = pathsOf(await openDialog({ title: "Choose a course folder", directory: true }));
    if (folder !== undefined) await this.importFolder(folder);
  };

  startIntake = async (paths: string[], courseId: number | null, preselect: number | null = null): Promise<void> => {
    let chosen = paths;
    if (chosen.length === 0) {
      chosen = pathsOf(await openDialog({ title: "Choose assignment files", multiple: true, directory: false }));
    }
    if (chosen.length === 0) return;
    const files = (await coursesApi.inspectPaths(chosen)).filter((entry) => !entry.isDir);
    if (files.length > 0) this.set({ intake: { courseId, files, preselect } });
  };

  openIntake = (courseId: number | null, preselect: number | null = null): Promise<void> =>
    this.startIntake([], courseId, preselect);

  closeIntake = (): void => this.set({ intake: null });

  setPhotoDrop = (handler: PhotoDrop | null): void => {
    this.photoDrop = handler;
  };

  readCourse = async (courseId: number, force = false): Promise<void> => {
    this.setReading(courseId, () => ({ progress: null, summary: null, error: null, busy: true }));
    try {
      const summary = await courseModelApi.read(courseId, force);
      this.setReading(courseId, () => ({ progress: null, summary, error: null, busy: false }));
      // A reading with problems is told by its problem lines alone, never as a success too.
      if (summary.problems.length === 0) {
        this.toast(
          `Read ${plural(summary.units, "unit")}, ${plural(summary.assessments, "deadline")} and ${plural(summary.assignmentsRead, "assignment")}`,
        );
      }
    } catch (failure) {
      this.setReading(courseId, () => ({ progress: null, summary: null, error: errorText(failure), busy: false }));
    } finally {
      this.bumpModel();
    }
  };

  openSetup = (courseId: number, assignmentId: number, change = false): void =>
    this.set({ setupFor: { courseId, assignmentId, change } });

  closeSetup = (): void => {
    this.set({ setupFor: null });
    this.bumpModel();
  };

  /** The course the route is about, else the only course. */
  currentCourse(): Course | null {
    const { route, courses } = this.snapshot;
    if (route && "courseId" in route && route.courseId !== undefined) {
      return courses.find((course) => course.id === route.courseId) ?? null;
    }
    return courses.length === 1 ? courses[0] : null;
  }

  private setReading(courseId: number, next: (old: ReadingState | undefined) => ReadingState): void {
    this.set((state) => ({ reading: { ...state.reading, [courseId]: next(state.reading[courseId]) } }));
  }

  private onProgress = (progress: ReadProgress): void => {
    this.setReading(progress.courseId, (old) => ({
      progress,
      summary: old?.summary ?? null,
      error: old?.error ?? null,
      busy: progress.done < progress.total,
    }));
  };

  private dragEnter(): void {
    const hint = this.photoDrop
      ? dropHints.photo
      : this.snapshot.courses.length > 0
        ? dropHints.courses
        : dropHints.first;
    this.set({ dragOver: true, dragHint: hint });
  }

  /** What a drop does: photos to the open session, files to a new assignment, a folder to a course. */
  drop = async (paths: string[]): Promise<void> => {
    this.set({ dragOver: false, dragHint: null });
    const photoDrop = this.photoDrop;
    if (photoDrop && paths.length > 0 && paths.every(isPicturePath)) {
      photoDrop(paths);
      return;
    }
    const entries = await coursesApi.inspectPaths(paths).catch(() => [] as PathInfo[]);
    const files = entries.filter((entry) => !entry.isDir);
    if (files.length > 0) {
      const { route } = this.snapshot;
      const preselect = route?.name === "assignment" ? route.assignmentId : null;
      this.set({ intake: { courseId: this.currentCourse()?.id ?? null, files, preselect } });
    } else if (entries.length === 1) {
      await this.importFolder(entries[0].path);
    } else if (entries.length > 1) {
      this.toast("Drop one course folder at a time.", "note");
    }
  };
}
