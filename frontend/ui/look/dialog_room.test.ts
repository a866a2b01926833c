import { afterEach, describe, expect, it } from "vitest";
import { addStyleSheets } from "../../test/style_sheets";

afterEach(() => {
  document.head.innerHTML = "";
  document.body.innerHTML = "";
});

// jsdom lays nothing out, so this reads the rules that keep a dialog's controls inside its
// panel; the real window measures them (tests/e2e/layout.test.mjs).
describe("a dialog's room", () => {
  it.each([
    [".popup", "grid-template-columns", "minmax(0, 1fr)"],
    [".field-wrap", "grid-template-columns", "minmax(0, 1fr)"],
    [".deadline-grid", "grid-template-columns", "repeat(2, minmax(0, 1fr))"],
    [".actions", "flex-wrap", "wrap"],
  ])("%s: %s is %s, so no control is wider than the panel", (selector, property, value) => {
    addStyleSheets("ui/components/components.css", "screens/Course/course_screen.css");
    document.body.innerHTML =
      '<div class="float popup"><div class="deadline-grid"><div class="field-wrap"></div></div><div class="actions"></div></div>';
    const element = document.querySelector(selector) as HTMLElement;
    expect(getComputedStyle(element).getPropertyValue(property)).toBe(value);
  });
});
