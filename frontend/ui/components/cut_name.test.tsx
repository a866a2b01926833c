import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { CutName, nameParts } from "./CutName";

describe("a name cut to its room", () => {
  it.each([
    ["Problem Set 12: proportionality", ["Problem Set ", "12: proportionality"]],
    ["Problem set 7", ["Problem set ", "7"]],
    ["3 body problem", ["", "3 body problem"]],
    ["Final essay on judicial review", ["Final essay on ", "judicial review"]],
    ["Essay", ["", "Essay"]],
    ["Reading", ["", "Reading"]],
  ])("%s keeps its distinguishing part: %j", (name, parts) => {
    expect(nameParts(name)).toEqual(parts);
    expect(parts.join("")).toBe(name);
  });

  it("reads as the whole name and shows it whole as its tooltip", () => {
    const { container } = render(<CutName name="Problem Set 12: proportionality" />);
    const cut = container.querySelector(".cut-name") as HTMLElement;
    expect(cut.textContent).toBe("Problem Set 12: proportionality");
    expect(cut.title).toBe("Problem Set 12: proportionality");
    expect(cut.querySelector(".cut-tail")?.textContent).toBe("12: proportionality");
  });
});
