// Renders a piece inside the application state over a scripted shell, for tests of the
// pieces that read `useApp`.
import { render } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { installFakeShell, type FakeShell, type Reply } from "../api/fake_shell";
import { AppProvider, AppStore } from "../state";

export interface RenderedApp {
  shell: FakeShell;
  store: AppStore;
  restore: () => void;
  rerender: (ui: ReactElement) => void;
  unmount: () => void;
}

/** The piece in an `AppProvider` whose store starts against the script (signed out, no courses unless scripted). */
export function renderWithApp(ui: ReactElement, script: Record<string, Reply> = {}): RenderedApp {
  const { shell, restore } = installFakeShell({
    account_status: { result: null },
    list_courses: { result: [] },
    ...script,
  });
  const store = new AppStore();
  const wrapper = ({ children }: { children: ReactNode }) => <AppProvider store={store}>{children}</AppProvider>;
  const rendered = render(ui, { wrapper });
  return { shell, store, restore, rerender: rendered.rerender, unmount: rendered.unmount };
}
