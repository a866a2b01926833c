// A scripted stand-in for the shell, for front-end tests: answers commands from a script,
// records every call, and sends events to the page's listeners on request.
import type { InvokeArgs } from "./bridge";
import type { EventHandler, Unlisten } from "./events";
import { installShellClient, type ShellClient } from "./shell";

/** What a scripted command does: resolve with `result`, reject with `error`, or run `run`. */
export type Reply =
  | { result: unknown }
  | { error: unknown }
  | { run: (args: InvokeArgs) => unknown | Promise<unknown> };

export interface Call {
  command: string;
  args: InvokeArgs;
}

export interface FakeShell extends ShellClient {
  /** Every call so far, in order. */
  readonly calls: Call[];
  /** Scripts (or re-scripts) one command. */
  script(command: string, reply: Reply): void;
  /** Sends an event to the listeners of its name, as the program would. */
  emit(event: string, payload: unknown): void;
  /** How many listeners an event has. */
  listeners(event: string): number;
  /** The calls of one command, by their arguments. */
  argsOf(command: string): InvokeArgs[];
}

/** A fake shell; commands nobody scripted reject like the program: "Command {} not found". */
export function createFakeShell(script: Record<string, Reply> = {}): FakeShell {
  const replies = new Map(Object.entries(script));
  const handlers = new Map<string, Set<EventHandler>>();
  const calls: Call[] = [];
  return {
    calls,
    script(command, reply) {
      replies.set(command, reply);
    },
    async invoke<T>(command: string, args: InvokeArgs = {}): Promise<T> {
      calls.push({ command, args });
      const reply = replies.get(command);
      if (reply === undefined) throw `Command ${command} not found`;
      if ("error" in reply) throw reply.error;
      if ("run" in reply) return (await reply.run(args)) as T;
      return reply.result as T;
    },
    async listen<T>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
      const entry: EventHandler = (payload) => handler(payload as T);
      const set = handlers.get(event) ?? new Set<EventHandler>();
      handlers.set(event, set);
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    emit(event, payload) {
      for (const handler of [...(handlers.get(event) ?? [])]) handler(payload);
    },
    listeners(event) {
      return handlers.get(event)?.size ?? 0;
    },
    argsOf(command) {
      return calls.filter((call) => call.command === command).map((call) => call.args);
    },
  };
}

/** Creates a fake shell and puts it in place of the bridge until `restore` is called. */
export function installFakeShell(script: Record<string, Reply> = {}): { shell: FakeShell; restore: () => void } {
  const shell = createFakeShell(script);
  return { shell, restore: installShellClient(shell) };
}
