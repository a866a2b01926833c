// The application state for React: `AppProvider` owns one store for the page's life and
// starts it when it mounts; `useApp` hands every screen the state with its actions.
import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { AppStore, type AppSnapshot } from "./app_store";
import { routeTitle, type Route } from "./routes";

export interface BackLink {
  label: string;
  onClick: () => void;
}

const StoreContext = createContext<AppStore | null>(null);

export function AppProvider({ children, store }: { children: ReactNode; store?: AppStore }) {
  const [own] = useState(() => store ?? new AppStore());
  useEffect(() => own.start(), [own]);
  return <StoreContext.Provider value={own}>{children}</StoreContext.Provider>;
}

function useStore(): AppStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useApp outside AppProvider");
  return store;
}

export type AppState = AppSnapshot &
  Pick<
    AppStore,
    | "signedIn"
    | "signedOut"
    | "go"
    | "back"
    | "refresh"
    | "pickFolder"
    | "importFolder"
    | "toast"
    | "startIntake"
    | "openIntake"
    | "closeIntake"
    | "setPhotoDrop"
    | "bumpModel"
    | "readCourse"
    | "openSetup"
    | "closeSetup"
    | "firstLoad"
    | "removeCourse"
  > & {
    /** The last history entry. */
    previous: Route | null;
    /** A back button's label (the previous place's title, else the default) and action. */
    backLink: (fallback: Route, defaultLabel: string) => BackLink;
  };

/** The application state; re-renders the caller whenever it changes. */
export function useApp(): AppState {
  const store = useStore();
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  return useMemo(() => {
    const previous = snapshot.history[snapshot.history.length - 1] ?? null;
    return {
      ...snapshot,
      previous,
      backLink: (fallback: Route, defaultLabel: string) => ({
        label: previous ? routeTitle(previous, snapshot.courses) : defaultLabel,
        onClick: () => store.back(fallback),
      }),
      signedIn: store.signedIn,
      signedOut: store.signedOut,
      go: store.go,
      back: store.back,
      refresh: store.refresh,
      pickFolder: store.pickFolder,
      importFolder: store.importFolder,
      toast: store.toast,
      startIntake: store.startIntake,
      openIntake: store.openIntake,
      closeIntake: store.closeIntake,
      setPhotoDrop: store.setPhotoDrop,
      bumpModel: store.bumpModel,
      readCourse: store.readCourse,
      openSetup: store.openSetup,
      removeCourse: store.removeCourse,
      closeSetup: store.closeSetup,
      firstLoad: store.firstLoad,
    };
  }, [snapshot, store]);
}

/** One value of the application state; re-renders the caller only when that value changes. */
export function useAppValue<T>(select: (state: AppSnapshot) => T): T {
  const store = useStore();
  const read = () => select(store.getSnapshot());
  return useSyncExternalStore(store.subscribe, read, read);
}
