import { useEffect, useState, type ComponentType, type ReactElement } from "react";

/** A component whose code is fetched on first need (or on `preload`), so that the first screen
 * does not wait for every other screen's code. */
export interface LazyScreen<P extends object> {
  (props: P): ReactElement | null;
  preload: () => Promise<void>;
}

/**
 * The component `load` gives, drawn once its module has arrived; until then nothing stands in
 * its place (the frame around it stays). Once loaded it draws at once, so a screen shown again
 * never blinks. A module that fails to arrive fails the render, for the error boundary around
 * it; the next mount asks for it again.
 */
export function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let Loaded: ComponentType<P> | undefined;
  let pending: Promise<void> | undefined;
  const preload = () =>
    (pending ??= load().then(
      (component) => {
        Loaded = component;
      },
      (failure: unknown) => {
        pending = undefined;
        throw failure;
      },
    ));
  function Screen(props: P): ReactElement | null {
    const [, arrived] = useState(false);
    const [failure, setFailure] = useState<{ error: unknown }>();
    useEffect(() => {
      if (!Loaded)
        preload().then(
          () => arrived(true),
          (error: unknown) => setFailure({ error }),
        );
    }, []);
    if (failure) throw failure.error;
    return Loaded ? <Loaded {...props} /> : null;
  }
  Screen.preload = preload;
  return Screen;
}
