// The first calls of a start, made by the page's entry while the app's own code still loads:
// the command groups take their answers instead of asking again.
import { invoke } from "./shell";

/** What every start asks first: the account and the course list. */
const START_CALLS = ["account_status", "list_courses"];

const early = new Map<string, Promise<unknown>>();

/** Makes the start's calls now, unless they were made early already. */
export function callEarly(): void {
  for (const command of START_CALLS) {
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
