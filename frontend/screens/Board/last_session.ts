// What the Study panel says of the course's latest session.
import type { SessionView } from "../../api";

export const MAX_DID_LINES = 3;

export interface LastSession {
  title: string;
  did: string[];
  minutes: number;
  checks: number;
  checksRight: number;
}

const num = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** An ended session's summary as the panel shows it, or null when it has none. */
export function lastSessionOf(view: SessionView): LastSession | null {
  const summary = view.summary;
  if (typeof summary !== "object" || summary === null) return null;
  const fields = summary as Record<string, unknown>;
  const nextTime = typeof fields.nextTime === "string" && fields.nextTime.trim() !== "" ? fields.nextTime : null;
  const did = Array.isArray(fields.did) ? fields.did.filter((line): line is string => typeof line === "string") : [];
  return {
    title: nextTime ?? "Ready when you are",
    did: did.slice(0, MAX_DID_LINES),
    minutes: num(fields.minutes),
    checks: num(fields.checks),
    checksRight: num(fields.checksRight),
  };
}
