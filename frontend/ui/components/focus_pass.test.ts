import { afterEach, describe, expect, it } from "vitest";
import { waitFor } from "@testing-library/react";
import { passFocus } from "./focus_pass";

afterEach(() => {
  document.body.innerHTML = "";
});

/** A screen with the pressed button; the pass looks for `#next` anywhere in the page. */
function pressedOnScreen(): HTMLButtonElement {
  document.body.innerHTML = '<div class="screen"><button id="pressed">Read my course</button></div>';
  const pressed = document.getElementById("pressed") as HTMLButtonElement;
  pressed.focus();
  passFocus(() => {
    const next = document.getElementById("next");
    next?.focus();
    return next !== null && document.activeElement === next;
  });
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
