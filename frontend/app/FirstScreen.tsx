import { StrictMode, type ReactElement } from "react";
import { AppProvider, AppStore } from "../state";
import { AppRoot } from "./AppRoot";
import { preloadFirstScreens } from "./screens";

/** The whole page as it first renders: drawn ahead of time at build time, then taken over. */
export function FirstScreen({ store }: { store?: AppStore }) {
  return (
    <StrictMode>
      <AppProvider store={store}>
        <AppRoot />
      </AppProvider>
    </StrictMode>
  );
}

/** What the build draws into the page: the sign-in, shown on a start that was not signed in
 * last time, and the outline of a screen, shown while a signed-in start loads. */
export async function startScreens(): Promise<{ signedOut: ReactElement; signedIn: ReactElement }> {
  await preloadFirstScreens();
  return {
    signedOut: <FirstScreen store={new AppStore({ account: null, loaded: true })} />,
    signedIn: <FirstScreen />,
  };
}
