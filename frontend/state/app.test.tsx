import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { installFakeShell } from "../api/fake_shell";
import { BackButton } from "../ui";
import { AppProvider, useApp, useAppValue } from "./app";
import { AppStore } from "./app_store";

let restore: () => void = () => {};
afterEach(() => restore());

function withStore() {
  ({ restore } = installFakeShell({
    account_status: { result: null },
    list_courses: {
      result: [
        { id: 1, name: "Biology", code: null, folder: "/h/B", fileCount: 1, assignmentCount: 0, syllabusFileId: null },
      ],
    },
  }));
  const store = new AppStore();
  const wrapper = ({ children }: { children: ReactNode }) => <AppProvider store={store}>{children}</AppProvider>;
  return { store, wrapper };
}

describe("useApp", () => {
  it("outside the provider throws", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useApp())).toThrow("useApp outside AppProvider");
  });

  it("backLink names the previous place, or the default, and goes back to the fallback", async () => {
    const { store, wrapper } = withStore();
    function Screen() {
      const { backLink } = useApp();
      return <BackButton {...backLink({ name: "board", courseId: 1 }, "Study")} />;
    }
    render(<Screen />, { wrapper });
    await vi.waitFor(() => expect(store.getSnapshot().loaded).toBe(true));
    expect(screen.getByRole("button", { name: /^Study/ })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: /^Study/ }));
    expect(store.getSnapshot().route).toEqual({ name: "board", courseId: 1 });
    act(() => store.go({ name: "home", courseId: 1 }));
    act(() => store.go({ name: "lesson", courseId: 1 }));
    expect(screen.getByRole("button", { name: /^Biology/ })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(store.getSnapshot().route).toEqual({ name: "home", courseId: 1 });
  });

  it("useAppValue re-renders only when its value changes", async () => {
    const { store, wrapper } = withStore();
    let renders = 0;
    const { result } = renderHook(
      () => {
        renders++;
        return useAppValue((state) => state.modelVersion);
      },
      { wrapper },
    );
    await vi.waitFor(() => expect(store.getSnapshot().loaded).toBe(true));
    const before = renders;
    act(() => store.toast("hello"));
    expect(renders).toBe(before);
    act(() => store.bumpModel());
    expect(result.current).toBe(1);
    expect(renders).toBe(before + 1);
  });
});
