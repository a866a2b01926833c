// The whole window at one route, against a scripted shell, for the tests of screens: signed
// in, with the given courses, and the toast and dialogs drawn as the student sees them.
import { act, waitFor } from "@testing-library/react";
import type { Reply } from "../api/fake_shell";
import type { Course } from "../api";
import { AppRoot, preloadScreens } from "../app";
import type { Route } from "../state";
import { renderWithApp, signedIn, type RenderedApp } from "./render_app";

export type ShownApp = RenderedApp;

export async function showApp(route: Route, courses: Course[], script: Record<string, Reply> = {}): Promise<ShownApp> {
  // The screens' code is fetched on first need; here it is all in before the window opens.
  await preloadScreens();
  const app = renderWithApp(<AppRoot />, {
    ...signedIn(courses),
    "shell.app.version": { result: "0.2.1" },
    send_feedback: { result: null },
    ...script,
  });
  // Start-up sets the route to Home once the courses are in; the screen's route comes after.
  await waitFor(() => {
    const { loaded, account, route: first } = app.store.getSnapshot();
    if (!loaded || account === undefined || (courses.length > 0 && first === null)) throw new Error("starting");
  });
  act(() => app.store.go(route));
  return app;
}
