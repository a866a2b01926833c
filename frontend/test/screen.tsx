// Renders a screen inside the application state, against a scripted shell.
import type { ReactElement } from "react";
import { render } from "@testing-library/react";
import { installFakeShell, type FakeShell, type Reply } from "../api/fake_shell";
import type { Course } from "../api";
import { AppProvider, AppStore, type Route } from "../state";

export interface ShownScreen {
  shell: FakeShell;
  store: AppStore;
  restore: () => void;
}

/** The screen with these courses and route; commands answer from `script`. */
export async function showScreen(
  ui: ReactElement,
  courses: Course[],
  script: Record<string, Reply> = {},
  route: Route = { name: "home" },
): Promise<ShownScreen> {
  const { shell, restore } = installFakeShell({
    account_status: { result: { email: "s@uni.edu" } },
    list_courses: { result: courses },
    ...script,
  });
  const store = new AppStore();
  await store.refresh();
  store.go(route);
  render(<AppProvider store={store}>{ui}</AppProvider>);
  return { shell, store, restore };
}
