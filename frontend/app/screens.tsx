// The screens and full-window flows the frame shows, by role: each screen's own folder
// puts its component here.
import type { ComponentType } from "react";
import type { PathInfo } from "../api";
import type { SettingsTab } from "../state";
import { UpdatesLayer, UpdatesSection } from "../screens/Updates";
import { lazyScreen } from "./lazy_screen";

// Each screen's code is fetched when it is first shown; the first screen's is asked for as the
// app starts (`preloadFirstScreens`), beside the account and the course list.
const SignIn = lazyScreen(() => import("../screens/SignIn").then((module) => module.SignIn));
const FirstStart = lazyScreen(() => import("../screens/FirstStart").then((module) => module.FirstStart));
const HomeScreen = lazyScreen(() => import("../screens/Home").then((module) => module.HomeScreen));
const StudyBoard = lazyScreen(() => import("../screens/Board").then((module) => module.StudyBoard));
const CourseScreen = lazyScreen(() => import("../screens/Course").then((module) => module.CourseScreen));
const AssignmentScreen = lazyScreen(() => import("../screens/Assignment").then((module) => module.AssignmentScreen));
const LessonScreen = lazyScreen(() => import("../screens/Lesson").then((module) => module.LessonScreen));
const SessionRoute = lazyScreen(() => import("../screens/Session").then((module) => module.SessionRoute));
const LibraryScreen = lazyScreen(() => import("../screens/Library").then((module) => module.LibraryScreen));
const FlashcardsScreen = lazyScreen(() => import("../screens/Flashcards").then((module) => module.FlashcardsScreen));
const SettingsScreen = lazyScreen(() => import("../screens/Settings").then((module) => module.SettingsScreen));
const AddAssignmentDialog = lazyScreen(() =>
  import("../screens/AddAssignment").then((module) => module.AddAssignmentDialog),
);
const SetupTakeover = lazyScreen(() => import("../screens/Setup").then((module) => module.SetupTakeover));

/** Asks for the code of the screens a start can open on: sign-in, first start and Home. */
export function preloadFirstScreens(): Promise<void> {
  return Promise.all([SignIn.preload(), FirstStart.preload(), HomeScreen.preload()]).then(() => {});
}

/** Asks for the code of every screen (for tests that look at a screen as soon as it is routed). */
export function preloadScreens(): Promise<void> {
  const all = [
    SignIn,
    FirstStart,
    HomeScreen,
    StudyBoard,
    CourseScreen,
    AssignmentScreen,
    LessonScreen,
    SessionRoute,
    LibraryScreen,
    FlashcardsScreen,
    SettingsScreen,
    AddAssignmentDialog,
    SetupTakeover,
  ];
  return Promise.all(all.map((screen) => screen.preload())).then(() => {});
}

export interface ScreenSet {
  signIn: ComponentType;
  firstStart: ComponentType;
  home: ComponentType<{ courseId: number | null }>;
  board: ComponentType<{ courseId: number }>;
  course: ComponentType<{ courseId: number }>;
  assignment: ComponentType<{
    courseId: number;
    assignmentId: number | null;
    fileId?: number;
    tab?: string;
    noteId?: number;
  }>;
  lesson: ComponentType<{ courseId: number; lessonId?: string }>;
  session: ComponentType<{ courseId: number; sessionId: number }>;
  library: ComponentType;
  cards: ComponentType;
  settings: ComponentType<{ tab?: SettingsTab }>;
  addAssignment: ComponentType<{
    files: PathInfo[];
    courseId: number | null;
    preselect: number | null;
    onClose: () => void;
  }>;
  setup: ComponentType<{ courseId: number; assignmentId: number; change: boolean }>;
  updates: ComponentType;
}

function Settings({ tab }: { tab?: SettingsTab }) {
  return <SettingsScreen tab={tab} updates={<UpdatesSection />} />;
}

export const standInScreens: ScreenSet = {
  signIn: SignIn,
  firstStart: FirstStart,
  home: HomeScreen,
  board: StudyBoard,
  course: CourseScreen,
  assignment: AssignmentScreen,
  lesson: LessonScreen,
  session: SessionRoute,
  library: LibraryScreen,
  cards: FlashcardsScreen,
  settings: Settings,
  addAssignment: AddAssignmentDialog,
  setup: SetupTakeover,
  updates: UpdatesLayer,
};
