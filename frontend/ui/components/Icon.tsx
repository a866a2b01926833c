import type { ReactElement } from "react";
import { icons, type IconName } from "../art/icons";

export type IconSize = "sm" | "md";

/** An icon, hidden from assistive technology (its control carries the name); unknown names draw nothing. */
export function Icon({ name, size = "sm" }: { name: IconName | string; size?: IconSize }) {
  const drawing = (icons as Record<string, ReactElement>)[name];
  if (!drawing) return null;
  return (
    <svg className={size === "sm" ? "icon sm" : "icon"} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      {drawing}
    </svg>
  );
}
