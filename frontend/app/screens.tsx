// The screens and full-window flows the frame shows, by role: each screen's own folder
// puts its component here.
import type { ComponentType } from "react";
import type { PathInfo } from "../api";
import type { SettingsTab } from "../state";
import { AddAssignmentDialog } from "../screens/AddAssignment";
import { AssignmentScreen } from "../screens/Assignment";
import { StudyBoard } from "../screens/Board";
import { CourseScreen } from "../screens/Course";
import { FirstStart } from "../screens/FirstStart";
import { FlashcardsScreen } from "../screens/Flashcards";
import { HomeScreen } from "../screens/Home";
import { LessonScreen } from "../screens/Lesson";
import { LibraryScreen } from "../screens/Library";
import { SessionRoute } from "../screens/Session";
import { SettingsScreen } from "../screens/Settings";
import { SetupTakeover } from "../screens/Setup";
import { SignIn } from "../screens/SignIn";
import { UpdatesLayer, UpdatesSection } from "../screens/Updates";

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
