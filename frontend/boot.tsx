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

// The root holds the first screen prerendered at build time, and the live app takes it over.
// The sign-in stays as it is until the app would show it too (then it is hydrated). The
// outline of a signed-in start that kept the last course list (Home's heading written into it
// by the page's entry) gives way to Home drawn from that list once the screens' code is in;
// any other outline gives way to the screen when the account and the courses have come with
// the screens' code, else it goes live as it is (its window controls work while the account
// still loads). Without either, the app renders afresh. A root that renders afresh
// replaces what the page holds as it commits, so no empty frame shows between.
const root = document.getElementById("root")!;
const shown = takeStartScreen(document);
// A signed-in start that kept the last course list draws Home from it at once.
const store = shown === "signed-in" ? AppStore.fromKeptStart() : new AppStore();
store.load();
const takeOver = (hydrate: boolean) => {
  performance.mark(TAKE_OVER_MARK);
  if (hydrate) hydrateRoot(root, <FirstScreen store={store} />);
  else createRoot(root).render(<FirstScreen store={store} />);
};
if (shown === "signed-out") {
  void Promise.all([whenSettled(store), screensArrived]).then(() => {
    const { account, loaded } = store.getSnapshot();
    takeOver(account === null && loaded);
  });
} else if (shown === "signed-in") {
  void screensArrived.then(() => takeOver(!store.settled() && !store.getSnapshot().accountKept));
} else {
  takeOver(false);
}
