import { StrictMode } from "react";
import { AppProvider } from "../state";
import { AppRoot } from "./AppRoot";

/** The whole page as it first renders: drawn ahead of time at build time, then taken over. */
export function FirstScreen() {
  return (
    <StrictMode>
      <AppProvider>
        <AppRoot />
      </AppProvider>
    </StrictMode>
  );
}
