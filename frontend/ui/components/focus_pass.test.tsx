import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { Button } from "./controls";
import { focusQuietly } from "./focus";
import { passFocus } from "./focus_pass";

afterEach(() => {
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

/** A screen with the pressed button; the pass looks for `#next` anywhere in the page. */
function pressedOnScreen(): HTMLButtonElement {
  document.body.innerHTML = '<div class="screen"><button id="pressed">Read my course</button></div>';
  const pressed = document.getElementById("pressed") as HTMLButtonElement;
  pressed.focus();
  passFocus(() => document.getElementById("next"));
  return pressed;
}

describe("passing the focus on", () => {
  it("moves it to the next place once that is drawn in place of the pressed control", async () => {
    const pressed = pressedOnScreen();
    pressed.remove();
    document.querySelector(".screen")!.insertAdjacentHTML("beforeend", '<p id="next" tabindex="-1">Read.</p>');
    await waitFor(() => expect(document.activeElement?.id).toBe("next"));
  });

  it("ends with the screen it began on: another screen's place never takes the focus", async () => {
    pressedOnScreen();
    document.querySelector(".screen")!.remove();
    document.body.insertAdjacentHTML("beforeend", '<div class="screen"><p id="later">Later</p></div>');
    // A later change on the new screen draws a place the old pass would have taken.
    await Promise.resolve();
    document.querySelector(".screen")!.insertAdjacentHTML("beforeend", '<p id="next" tabindex="-1">Other</p>');
    await waitFor(() => expect(document.getElementById("next")).not.toBeNull());
    await new Promise<void>((resolve) => queueMicrotask(resolve));
    expect(document.activeElement).toBe(document.body);
  });
});

/** A button whose work the test ends by hand; `gone` removes the button once it is done. */
function Action({ gone = false, result = true }: { gone?: boolean; result?: boolean }) {
  const [phase, setPhase] = useState<"idle" | "busy" | "done">("idle");
  const finish = () => setPhase("done");
  return (
    <div className="screen">
      {!(gone && phase === "done") && (
        <Button
          loading={phase === "busy"}
          focusNext={() => document.getElementById("result")}
          onClick={() => setPhase("busy")}
        >
          Check my work
        </Button>
      )}
      {phase === "done" && result && (
        <p id="result" tabIndex={-1}>
          2 notes on your work
        </p>
      )}
      <button type="button" hidden onClick={finish}>
        finish
      </button>
    </div>
  );
}

const finish = () => {
  act(() => {
    (document.querySelector("button[hidden]") as HTMLButtonElement).click();
  });
};

describe("a button whose work makes it wait or go", () => {
  it("keeps the focus while it waits, and cannot be pressed again", async () => {
    render(<Action />);
    const button = screen.getByRole("button", { name: "Check my work" });
    await userEvent.click(button);
    expect(button).toHaveAttribute("aria-busy", "true");
    expect(button).not.toBeDisabled();
    expect(document.activeElement).toBe(button);
  });

  it.each([
    ["stays and its result is drawn", { gone: false, result: true }, "result"],
    ["goes and its result is drawn", { gone: true, result: true }, "result"],
    ["stays with nothing to show", { gone: false, result: false }, "button"],
  ] as const)("hands the focus on when it %s", async (_, props, holder) => {
    render(<Action {...props} />);
    const button = screen.getByRole("button", { name: "Check my work" });
    await userEvent.click(button);
    finish();
    const expected = holder === "result" ? document.getElementById("result") : button;
    await waitFor(() => expect(document.activeElement).toBe(expected));
  });

  it("keeps the focus until its work is done, even when the result is there before", async () => {
    document.body.innerHTML =
      '<div class="screen"><button id="b">Mark done</button><h3 id="next" tabindex="-1">Next</h3></div>';
    const button = document.getElementById("b") as HTMLButtonElement;
    button.focus();
    passFocus(() => document.getElementById("next"), button);
    // Something else on the page changes while the plan change runs.
    document.querySelector(".screen")!.append(document.createElement("p"));
    await new Promise<void>((resolve) => queueMicrotask(resolve));
    expect(document.activeElement).toBe(button);
    button.remove();
    await waitFor(() => expect(document.activeElement?.id).toBe("next"));
  });
});

describe("a focus moved by the script", () => {
  it.each([
    [false, "smooth"],
    [true, "auto"],
  ] as const)("is scrolled into view (reduced motion: %s, %s)", (reduced, behavior) => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: reduced && query.includes("reduce") }));
    document.body.innerHTML = '<button id="far">lab-2/Lab 2 handout.docx</button>';
    const far = document.getElementById("far")!;
    const scrolled = vi.fn();
    far.scrollIntoView = scrolled;
    expect(focusQuietly(far)).toBe(true);
    expect(scrolled).toHaveBeenCalledWith({ block: "nearest", inline: "nearest", behavior });
  });
});
