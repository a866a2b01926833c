// The page's link to the program. Commands travel as POST requests to the program's own
// origin; the program answers with JSON, an error value or raw bytes, told apart by the
// response's content type. The address and the call token are handed to the top frame by
// the program before any page script runs; the client takes them once, so nothing else in
// the page can read them later.

interface BridgeSeed {
  base: string;
  token: string;
}

declare global {
  interface Window {
    __ARDEL_BRIDGE__?: BridgeSeed;
  }
}

const ERROR_TYPE = "application/vnd.ardel.error+json";
const BYTES_TYPE = "application/octet-stream";

const seed: BridgeSeed = takeSeed();

function takeSeed(): BridgeSeed {
  // Rendered ahead of time outside a browser, the page has no window and no bridge.
  if (typeof window === "undefined") return { base: "", token: "" };
  const found = window.__ARDEL_BRIDGE__;
  delete window.__ARDEL_BRIDGE__;
  return found ?? { base: "", token: "" };
}

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

/** Calls a command of the program; resolves with its result, rejects with its error value. */
export async function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
  const address = `${seed.base}/.bridge/${seed.token}/${encodeURIComponent(command)}${raw ? "?raw" : ""}`;
  const response = await fetch(address, {
    method: "POST",
    cache: "no-store",
    // Plain strings and buffers: the program reads these bodies directly.
    body: raw ? args : JSON.stringify(args),
  });
  const type = response.headers.get("Content-Type") ?? "";
  if (type.startsWith(BYTES_TYPE)) return (await response.arrayBuffer()) as T;
  const text = await response.text();
  if (type.startsWith(ERROR_TYPE)) throw JSON.parse(text);
  if (!response.ok) throw text;
  return JSON.parse(text) as T;
}

/** Whether the program handed this page its bridge (false in a plain browser or outside one). */
export function bridgeAvailable(): boolean {
  return seed.token !== "";
}
