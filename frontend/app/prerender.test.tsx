// @vitest-environment node
import { describe, expect, it } from "vitest";
import { renderToString } from "react-dom/server";
import { AppProvider } from "../state";
import { AppRoot } from ".";

// The first screen must render where there is no window, so it can be drawn into the page
// ahead of time.
describe("the first screen outside a browser", () => {
  it("renders the title bar and the outline of a screen without touching window, document or storage", () => {
    expect(typeof window).toBe("undefined");
    const html = renderToString(
      <AppProvider>
        <AppRoot />
      </AppProvider>,
    );
    expect(html).toMatch(
      /^<div class="win"><header class="titlebar"[^>]*><span class="titlebar-title"[^>]*>Ardel<\/span>/,
    );
    for (const label of ["Minimize", "Maximize", "Close"]) expect(html).toContain(`aria-label="${label}"`);
    expect(html).toContain('<div class="app bare"><div class="opening" aria-busy="true" aria-label="Loading">');
  });
});
