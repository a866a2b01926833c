// DOM matchers for the component tests, and a clean document after each test.
import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { forgetPlanChanges } from "../screens/Assignment/plan_changes";
import { forgetSetupDrafts } from "../screens/Setup/setup_drafts";
import { forgetSessionStates } from "../state/session_states";

// findBy* and waitFor wait for what they look for; on a loaded machine that can take a while.
configure({ asyncUtilTimeout: 20_000 });

// A browser's own default that jsdom leaves out: a break point is inline, so the accessible
// name of "/h/<wbr>Biology" is "/h/Biology", as in the window, not "/h/ Biology".
// (Suites that run in node have no document.)
if (typeof document !== "undefined") {
  const browserDefaults = document.createElement("style");
  browserDefaults.textContent = "wbr { display: inline; }";
  document.head.append(browserDefaults);
}

afterEach(() => {
  cleanup();
  // Each test starts with no study sessions, plan changes or setup drafts held from another.
  forgetSessionStates();
  forgetPlanChanges();
  forgetSetupDrafts();
});
