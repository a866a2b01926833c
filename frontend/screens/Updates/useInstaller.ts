import { useState } from "react";
import type { Update } from "../../api";
import { installUpdate } from "./update_state";

/** Installing an update from a button: busy while it runs, and whether it failed. */
export function useInstaller(update: Update | null) {
  const [installing, setInstalling] = useState(false);
  const [installFailed, setInstallFailed] = useState(false);
  const install = () => {
    if (!update) return;
    setInstalling(true);
    setInstallFailed(false);
    installUpdate(update).catch(() => {
      setInstallFailed(true);
      setInstalling(false);
    });
  };
  return { installing, installFailed, install };
}
