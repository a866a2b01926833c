// The whole window at one route, against a scripted shell, for the tests of screens: signed
// in, with the given courses, and the toast and dialogs drawn as the student sees them.
import { act, render, waitFor } from "@testing-library/react";
import { installFakeShell, type FakeShell, type Reply } from "../api/fake_shell";
import type { Course } from "../api";
import { AppRoot } from "../app";
import { AppProvider, AppStore, type Route } from "../state";

export interface ShownApp {
  shell: FakeShell;
  store: AppStore;
  restore: () => void;
}

export async function showApp(route: Route, courses: Course[], script: Record<string, Reply> = {}): Promise<ShownApp> {
  const { shell, restore } = installFakeShell({
    account_status: { result: { email: "s@uni.edu" } },
    list_courses: { result: courses },
    "shell.app.version": { result: "0.2.1" },
    send_feedback: { result: null },
    ...script,
  });
  const store = new AppStore();
  render(
    <AppProvider store={store}>
      <AppRoot />
    </AppProvider>,
  );
  // Start-up sets the route to Home once the courses are in; the screen's route comes after.
  await waitFor(() => {
    const { loaded, account, route: first } = store.getSnapshot();
    if (!loaded || account === undefined || (courses.length > 0 && first === null)) throw new Error("starting");
  });
  act(() => store.go(route));
  return { shell, store, restore };
}
