// The one hub through which the program's events reach the page. The program calls
// window.__ardelEvents.emit(name, payload) for the events the page listens to; the page
// tells it which through the shell's listen and unlisten operations.
import { invoke } from "./bridge";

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

const hub: EventHub = Object.freeze({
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

// Rendered ahead of time outside a browser, there is no window to receive events.
if (typeof window !== "undefined") window.__ardelEvents = hub;

/**
 * Subscribes to a program event; resolves with the function that ends the subscription
 * once the program sends the event, rejects when the program refuses the subscription.
 */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  // A wrapper of our own, so one handler may be subscribed twice and ended once per call.
  const entry: EventHandler = (payload) => handler(payload as T);
  const set = listeners.get(event) ?? new Set<EventHandler>();
  listeners.set(event, set);
  set.add(entry);
  const drop = () => {
    set.delete(entry);
    if (set.size === 0 && listeners.get(event) === set) listeners.delete(event);
  };
  let id: number;
  try {
    id = await invoke<number>("shell.event.listen", { event });
  } catch (error) {
    drop();
    throw error;
  }
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    drop();
    invoke("shell.event.unlisten", { event, id }).catch(() => {});
  };
}
