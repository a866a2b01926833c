// Operations of the shell itself, reached through the same bridge as the commands.
import { invoke } from "./bridge";

/** The application's version text, as the program reports it. */
export function appVersion(): Promise<string> {
  return invoke<string>("shell.app.version");
}
