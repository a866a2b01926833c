import { useEffect, useState } from "react";
import { Icon } from "../../ui";

/** Hours and minutes since a time, as "h:mm"; never below 0:00. */
export function elapsedText(since: number, now: number): string {
  const minutes = Math.max(0, Math.floor((now - since) / 60));
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, "0")}`;
}

/** Milliseconds from `now` until `elapsedText` shows the next minute (a start in the future
 * shows 0:00 until a minute after it). */
export function untilNextMinute(since: number, now: number): number {
  const elapsed = now - since;
  const next = elapsed < 0 ? 60 : (Math.floor(elapsed / 60) + 1) * 60;
  return Math.ceil((next - elapsed) * 1000);
}

/** How long the session has run, redrawn when the minute shown changes (and only then). */
export function SessionTimer({ since }: { since: number }) {
  const [now, setNow] = useState(() => Date.now() / 1000);
  useEffect(() => {
    const timer = setTimeout(() => setNow(Date.now() / 1000), untilNextMinute(since, now));
    return () => clearTimeout(timer);
  }, [since, now]);
  return (
    <span className="session-timer">
      <Icon name="timer" />
      Session <b className="num">{elapsedText(since, now)}</b>
    </span>
  );
}
