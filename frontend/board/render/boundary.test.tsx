import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { sampleBlocks } from "../contract/sample_blocks";
import { BoardColumn } from ".";

// A typesetter that fails on one formula stands for any block that throws while it draws.
vi.mock("katex", () => ({
  default: {
    renderToString: (latex: string) => {
      if (latex === "boom") throw new Error("the typesetter broke");
      return '<span class="katex">ok</span>';
    },
  },
}));

afterEach(cleanup);

it("keeps a block that throws while drawing inside its own frame", () => {
  const quiet = vi.spyOn(console, "error").mockImplementation(() => undefined);
  try {
    render(
      <BoardColumn
        blocks={[sampleBlocks.explanation, { ...sampleBlocks.math, steps: [{ latex: "boom" }] }, sampleBlocks.hint]}
      />,
    );
    expect(screen.getByText("I couldn't show this block.")).toBeTruthy();
    expect(document.querySelector("section.is-explanation")).toBeTruthy();
    expect(document.querySelector("section.is-hint")).toBeTruthy();
    expect(document.querySelector("section.is-math")).toBeNull();
  } finally {
    quiet.mockRestore();
  }
});
