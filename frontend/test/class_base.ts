// class_base as the program answers it: the given base, else the default one.
import type { Reply } from "../api/fake_shell";

export const classBaseReply = (defaultBase: string): Reply => ({
  run: (args) => (args as { base: string | null }).base ?? defaultBase,
});
