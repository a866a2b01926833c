import { afterEach, describe, expect, it } from "vitest";
import { addStyleSheets } from "../../test/style_sheets";

afterEach(() => {
  document.head.innerHTML = "";
  document.body.innerHTML = "";
});

describe("the focus ring", () => {
  it.each([
    ["a button", "<button>Go</button>", "solid"],
    ["a heading given the focus by the script", '<h1 tabindex="-1">Homework 1</h1>', "none"],
    ["a result given the focus by the script", '<div class="focus-target" tabindex="-1">Right.</div>', "none"],
    ["a choice moved to by the arrows", '<button role="radio" tabindex="-1">A</button>', "solid"],
  ])("%s: outline %s", (_, html, outline) => {
    addStyleSheets("ui/look/base.css");
    document.body.innerHTML = html;
    const element = document.body.firstElementChild as HTMLElement;
    element.focus();
    expect(document.activeElement).toBe(element);
    expect(getComputedStyle(element).getPropertyValue("outline")).toContain(outline);
  });
});

describe("a select in its field", () => {
  // The field's border marks the focus (jsdom does not match :focus-within; the window's screenshots show it).
  it("draws no outline of its own around the select", () => {
    addStyleSheets("ui/look/base.css", "ui/components/components.css");
    document.body.innerHTML = '<label class="field select"><select><option>Lab 1</option></select></label>';
    const select = document.querySelector("select")!;
    select.focus();
    expect(document.activeElement).toBe(select);
    expect(getComputedStyle(select).getPropertyValue("outline")).toBe("none");
  });
});
