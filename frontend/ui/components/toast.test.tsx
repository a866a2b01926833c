import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { renderToStaticMarkup } from "react-dom/server";
import { Icon, Toast, type ToastKind } from ".";

describe("toasts", () => {
  it.each<[ToastKind | undefined, string, "status" | "alert", string]>([
    [undefined, "check", "status", "polite"],
    ["done", "check", "status", "polite"],
    ["note", "bulb", "status", "polite"],
    ["error", "x", "alert", "assertive"],
  ])("a %s toast shows the %s mark as a %s, announced %s", (kind, icon, role, live) => {
    render(<Toast text="The course folder has moved." kind={kind} />);
    const toast = screen.getByRole(role);
    expect(toast).toHaveTextContent("The course folder has moved.");
    expect(toast).toHaveAttribute("aria-live", live);
    expect(toast.querySelector("svg")!.outerHTML).toBe(renderToStaticMarkup(<Icon name={icon} />));
  });
});
