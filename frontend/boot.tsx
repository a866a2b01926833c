import { createRoot, hydrateRoot } from "react-dom/client";
import { installDragRegions, installErrorReports } from "./api";
import { preloadFirstScreens } from "./app/screens";
import { FirstScreen } from "./app/FirstScreen";
import { TAKE_OVER_MARK, takeStartScreen } from "./app/start_choice";
import { AppStore } from "./state";

// Reports first, so that a fault during the first render is already reported.
installErrorReports();
installDragRegions();
// The code of the screen the start opens on comes while the account and the courses load.
const screensArrived = preloadFirstScreens().catch(() => {});

const whenSettled = (store: AppStore) =>
  new Promise<void>((resolve) => {
    if (store.settled()) {
      resolve();
      return;
    }
    const stop = store.subscribe(() => {
      if (!store.settled()) return;
      stop();
      resolve();
    });
  });

// The root holds the first screen prerendered at build time: the live app takes it over (or
// renders afresh when the build could not prerender it, or drew a screen that does not apply).
const root = document.getElementById("root")!;
const shown = takeStartScreen(document);
if (shown === "signed-out") {
  // The sign-in stays painted, as it is, until the live app would show it too.
  const store = new AppStore();
  store.load();
  void Promise.all([whenSettled(store), screensArrived]).then(() => {
    const { account, loaded } = store.getSnapshot();
    performance.mark(TAKE_OVER_MARK);
    if (account === null && loaded) {
      hydrateRoot(root, <FirstScreen store={store} />);
    } else {
      root.replaceChildren();
      createRoot(root).render(<FirstScreen store={store} />);
    }
  });
} else {
  performance.mark(TAKE_OVER_MARK);
  if (root.hasChildNodes()) hydrateRoot(root, <FirstScreen />);
  else createRoot(root).render(<FirstScreen />);
}
