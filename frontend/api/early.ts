// The first calls of a start, made by the page's entry while the app's own code still loads:
// the command groups take their answers instead of asking again.
import { invoke } from "./shell";

/** What every start asks first: the account and the course list. */
export const START_CALLS = ["account_status", "list_courses"] as const;

const early = new Map<string, Promise<unknown>>();

/** Makes each call now (without arguments), unless it was made early already. */
export function callEarly(commands: readonly string[] = START_CALLS): void {
  for (const command of commands) {
    if (early.has(command)) continue;
    const answer = invoke(command);
    // Its failure belongs to whoever takes the answer.
    answer.catch(() => {});
    early.set(command, answer);
  }
}

/** The answer of the early call of `command`, to one taker; undefined when there is none. */
export function takeEarly<T>(command: string): Promise<T> | undefined {
  const answer = early.get(command) as Promise<T> | undefined;
  early.delete(command);
  return answer;
}
