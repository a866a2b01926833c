// The page's one way to the shell: commands, events, the window controls, the open
// dialog, the opener, the version and asset addresses. Screens call the functions below;
// tests put a scripted client in place with `installShellClient`.
import { bridgeAvailable, invoke as bridgeInvoke, type InvokeArgs } from "./bridge";
import { listen as hubListen, type EventHandler, type Unlisten } from "./events";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  /** Pick folders instead of files. */
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
  /** A folder to start in, or a file to preselect. */
  defaultPath?: string;
}

/** null when cancelled; a list of paths when several may be chosen; else one path. */
export type OpenDialogResult = string | string[] | null;

/** Position of a drag in the window's logical pixels. */
export interface DragPosition {
  x: number;
  y: number;
}
export interface DragPaths {
  paths: string[];
  position: DragPosition;
}

/** The shell's drag-and-drop events of the window, with their payloads. */
export const dragEvents = {
  enter: "shell:drag-enter",
  over: "shell:drag-over",
  leave: "shell:drag-leave",
  drop: "shell:drag-drop",
} as const;

export interface ShellClient {
  invoke<T = unknown>(command: string, args?: InvokeArgs): Promise<T>;
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten>;
}

/** The real client: the program's bridge and event hub. */
export const bridgeShell: ShellClient = { invoke: bridgeInvoke, listen: hubListen };

let active: ShellClient = bridgeShell;

/** Puts a client in place of the bridge (for tests); returns the function that restores it. */
export function installShellClient(client: ShellClient): () => void {
  const previous = active;
  active = client;
  return () => {
    active = previous;
  };
}

/** True inside the program's window (or with a scripted client in place); false in a plain browser. */
export function inShell(): boolean {
  return active !== bridgeShell || bridgeAvailable();
}

/** Calls a command of the program; resolves with its result, rejects with its error value. */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  return active.invoke<T>(command, args);
}

/** Subscribes to a program event; resolves with the function that ends the subscription. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  return active.listen<T>(event, handler);
}

/** The application's version text, as the program reports it. */
export function appVersion(): Promise<string> {
  return invoke<string>("shell.app.version");
}

/** The window controls of the page's own title bar. */
export const appWindow = {
  minimize: () => invoke<null>("shell.window.minimize"),
  toggleMaximize: () => invoke<null>("shell.window.toggle_maximize"),
  /** The title bar's double click: only a resizable window toggles. */
  internalToggleMaximize: () => invoke<null>("shell.window.internal_toggle_maximize"),
  close: () => invoke<null>("shell.window.close"),
  /** Moves the window with the mouse; call it from the press on a drag region. */
  startDragging: () => invoke<null>("shell.window.start_dragging"),
};

/** The native open dialog. */
export function openDialog(options: OpenDialogOptions = {}): Promise<OpenDialogResult> {
  return invoke<OpenDialogResult>("shell.dialog.open", { ...options });
}

/** Opens a URL with its default handler; the shell refuses a named program (its scope grants the default handler only). */
export function openUrl(url: string, withProgram?: string): Promise<null> {
  return invoke<null>("shell.opener.open_url", { url, with: withProgram ?? null });
}

/** Shows one path, or several, selected in their folder. */
export function showInFolder(paths: string | string[]): Promise<null> {
  return invoke<null>("shell.opener.reveal_item_in_dir", { paths: typeof paths === "string" ? [paths] : paths });
}

/** The asset-protocol address of a local file, for previews of course files. */
export function convertFileSrc(path: string, protocol = "asset"): string {
  return `${protocol}://localhost/${encodeURIComponent(path)}`;
}

/** The attribute that marks an element as a drag region of the window. */
export const DRAG_REGION = "data-drag-region";

/**
 * Lets the page's drag regions move the window: a press of the main button on an element
 * marked with DRAG_REGION (not on what lies inside it) drags the window, a double click
 * toggles maximize. Returns the function that stops it.
 */
export function installDragRegions(root: Document = document): () => void {
  const onPress = (event: MouseEvent) => {
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element) || !target.hasAttribute(DRAG_REGION)) return;
    event.preventDefault();
    const action = event.detail === 2 ? appWindow.internalToggleMaximize : appWindow.startDragging;
    // A press released before the shell could start the drag is no failure worth showing.
    action().catch(() => {});
  };
  root.addEventListener("mousedown", onPress);
  return () => root.removeEventListener("mousedown", onPress);
}
