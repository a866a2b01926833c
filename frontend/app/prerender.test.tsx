// @vitest-environment node
import { describe, expect, it } from "vitest";
import { renderToString } from "react-dom/server";
import { AppProvider } from "../state";
import { AppRoot } from ".";

// The first screen must render where there is no window, so it can be drawn into the page
// ahead of time.
describe("the first screen outside a browser", () => {
  it("renders the empty window without touching window, document or storage", () => {
    expect(typeof window).toBe("undefined");
    const html = renderToString(
      <AppProvider>
        <AppRoot />
      </AppProvider>,
    );
    expect(html).toBe('<div class="win"></div>');
  });
});
