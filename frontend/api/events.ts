// The one hub through which the program's events reach the page. The program calls
// window.__ardelEvents.emit(name, payload); listeners subscribe by name.

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

interface EventHub {
  emit(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    __ardelEvents?: EventHub;
  }
}

const listeners = new Map<string, Set<EventHandler>>();

window.__ardelEvents = Object.freeze({
  emit(event: string, payload: unknown) {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`listener of ${event} failed`, error);
      }
    }
  },
});

/** Subscribes to a program event; resolves with the function that ends the subscription. */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  const set = listeners.get(event) ?? new Set<EventHandler>();
  listeners.set(event, set);
  const entry = handler as EventHandler;
  set.add(entry);
  return () => {
    set.delete(entry);
    if (set.size === 0) listeners.delete(event);
  };
}
