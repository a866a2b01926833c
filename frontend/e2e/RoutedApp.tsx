import { StrictMode, useEffect, useState } from "react";
import { AppRoot } from "../app";
import { AppProvider, AppStore, type Route } from "../state";

/** Where a test can take the app next, as a screen would, without a new page. */
declare global {
  interface Window {
    __e2eGo?: (route: Route) => void;
  }
}

/**
 * The whole app, as the program's own page shows it, taken to one route once it has opened
 * on Home: for screens no other screen leads to yet.
 */
export function RoutedApp({ route }: { route: Route }) {
  const [store] = useState(() => new AppStore());
  useEffect(() => {
    window.__e2eGo = store.go;
    return () => {
      delete window.__e2eGo;
    };
  }, [store]);
  useEffect(() => {
    let went = false;
    const follow = () => {
      if (went || store.getSnapshot().route === null) return;
      went = true;
      store.go(route);
    };
    follow();
    return store.subscribe(follow);
  }, [store, route]);
  return (
    <StrictMode>
      <AppProvider store={store}>
        <AppRoot />
      </AppProvider>
    </StrictMode>
  );
}
