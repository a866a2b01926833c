import { useEffect, useState } from "react";
import { Icon } from "../../ui";

const REDRAW_MS = 30_000;

/** Hours and minutes since a time, as "h:mm"; never below 0:00. */
export function elapsedText(since: number, now: number): string {
  const minutes = Math.max(0, Math.floor((now - since) / 60));
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, "0")}`;
}

/** How long the session has run, redrawn every half minute. */
export function SessionTimer({ since }: { since: number }) {
  const [now, setNow] = useState(() => Date.now() / 1000);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now() / 1000), REDRAW_MS);
    return () => clearInterval(timer);
  }, []);
  return (
    <span className="session-timer">
      <Icon name="timer" />
      Session <b className="num">{elapsedText(since, now)}</b>
    </span>
  );
}
