// The account group, the one rule that turns a failure into a sentence, and the automatic
// error reports that send unexpected failures to the maker's service.
import { takeEarly } from "./early";
import { appVersion, invoke } from "./shell";
import type { Account } from "./types";

export type FeedbackKind = "feedback" | "error";

export const accountApi = {
  start: (email: string) => invoke<null>("account_start", { email }),
  verify: (email: string, code: string) => invoke<Account>("account_verify", { email, code }),
  account: () => takeEarly<Account | null>("account_status") ?? invoke<Account | null>("account_status"),
  signOut: () => invoke<null>("account_sign_out"),
  feedback: (kind: FeedbackKind, text: string, meta: Record<string, unknown>) =>
    invoke<null>("send_feedback", { kind, text, meta }),
};

export { appVersion };

const FALLBACK_TEXT = "Something went wrong. Try again.";

/** The sentence shown for any failure value. */
export function errorText(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) return String(failure.message);
  if (typeof failure === "string") return failure;
  return FALLBACK_TEXT;
}

const SWITCH_KEY = "ardel.sendErrors";
const MAX_REPORTS = 20;
const MAX_TEXT = 2000;
const MAX_WHERE = 4000;
/** Failures the student already sees for what they are; never reported. */
const EXPECTED_KINDS = new Set(["auth", "network", "rate_limit"]);

/** Reports are on unless the switch says exactly "off". */
export function errorReportsOn(): boolean {
  try {
    return localStorage.getItem(SWITCH_KEY) !== "off";
  } catch {
    return true;
  }
}

export function setErrorReports(on: boolean): void {
  try {
    localStorage.setItem(SWITCH_KEY, on ? "on" : "off");
  } catch {
    // The switch stays as it was; nothing to tell the student.
  }
}

const reported = new Set<string>();

/**
 * Removes what could name the student from a report: local paths (also inside asset and
 * file addresses), home folders and e-mail addresses. Addresses of the page's own scripts
 * stay, so a stack still says where it failed.
 */
export function scrubReport(text: string): string {
  return text
    .replace(/\b(asset|file):\/\/[^\s'"()<>]*/gi, "$1://<path>")
    .replace(/[A-Za-z]:\\[^\s'"()<>]*/g, "<path>")
    .replace(/(^|[\s'"(=:[])~?\/(?!\/)[^\s'"()<>:]*[^\s'"()<>:.,;]/g, "$1<path>")
    .replace(/[\w.+-]+@[\w-]+(\.[\w-]+)+/g, "<email>");
}

/** Sends one report of an unexpected failure; at most one per message and 20 per run. */
export async function reportError(message: string, where?: string): Promise<void> {
  if (!errorReportsOn() || reported.has(message) || reported.size >= MAX_REPORTS) return;
  reported.add(message);
  const version = await appVersion().catch(() => "unknown");
  const meta: Record<string, unknown> = { version };
  if (where !== undefined) meta.where = scrubReport(where.slice(0, MAX_WHERE));
  await accountApi.feedback("error", scrubReport(message.slice(0, MAX_TEXT)), meta).catch(() => {});
}

function stackOf(value: unknown): string | undefined {
  if (typeof value === "object" && value !== null && "stack" in value && typeof value.stack === "string")
    return value.stack;
  return undefined;
}

/**
 * Reports a failure nobody shows the student, as an unhandled rejection would be reported:
 * the expected kinds (auth, network, rate_limit) are skipped.
 */
export function reportFailure(reason: unknown): void {
  if (typeof reason === "object" && reason !== null && "kind" in reason && EXPECTED_KINDS.has(String(reason.kind)))
    return;
  const message =
    typeof reason === "object" && reason !== null && "message" in reason ? String(reason.message) : String(reason);
  void reportError(message, stackOf(reason));
}

/** Reports what escapes to the window: uncaught errors and unhandled rejections. */
export function installErrorReports(target: Window = window): () => void {
  const onError = (event: ErrorEvent) => {
    void reportError(event.message, stackOf(event.error));
  };
  const onRejection = (event: PromiseRejectionEvent) => reportFailure(event.reason);
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
