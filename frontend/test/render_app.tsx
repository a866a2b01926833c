// Renders a piece inside the application state over the scripted shell, for tests of the
// screens and pieces that read `useApp`.
import { render } from "@testing-library/react";
import { StrictMode, type ReactElement, type ReactNode } from "react";
import type { Course } from "../api";
import { installFakeShell, type FakeShell, type Reply } from "../api/fake_shell";
import { AppProvider, AppStore, type Route } from "../state";

export interface RenderedApp {
  shell: FakeShell;
  store: AppStore;
  restore: () => void;
  rerender: (ui: ReactElement) => void;
  unmount: () => void;
}

/** The start of a script: signed in as `email`, with these courses. */
export function signedIn(courses: Course[], email = "s@uni.edu"): Record<string, Reply> {
  return { account_status: { result: { email } }, list_courses: { result: courses } };
}

function startApp(script: Record<string, Reply>) {
  const { shell, restore } = installFakeShell({
    account_status: { result: null },
    list_courses: { result: [] },
    ...script,
  });
  return { shell, restore, store: new AppStore() };
}

function mount(app: ReturnType<typeof startApp>, ui: ReactElement, strict: boolean): RenderedApp {
  const inApp = ({ children }: { children: ReactNode }) => <AppProvider store={app.store}>{children}</AppProvider>;
  const wrapper = strict
    ? ({ children }: { children: ReactNode }) => <StrictMode>{inApp({ children })}</StrictMode>
    : inApp;
  const rendered = render(ui, { wrapper });
  return { ...app, rerender: rendered.rerender, unmount: rendered.unmount };
}

/**
 * The piece in an `AppProvider` over a new store, which starts against the script (signed out,
 * no courses unless scripted); `strict` draws it all in `StrictMode`.
 */
export function renderWithApp(ui: ReactElement, script: Record<string, Reply> = {}, strict = false): RenderedApp {
  return mount(startApp(script), ui, strict);
}

/** The screen with these courses, signed in, the store already read and at `route`. */
export async function showScreen(
  ui: ReactElement,
  courses: Course[],
  script: Record<string, Reply> = {},
  route: Route = { name: "home" },
): Promise<RenderedApp> {
  const app = startApp({ ...signedIn(courses), ...script });
  await app.store.refresh();
  app.store.go(route);
  return mount(app, ui, false);
}
