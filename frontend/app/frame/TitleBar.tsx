import { appWindow, DRAG_REGION } from "../../api";
import { Icon } from "../../ui";

const drag = { [DRAG_REGION]: "" };

function onMac(): boolean {
  return typeof navigator !== "undefined" && /Macintosh|Mac OS X/.test(navigator.userAgent);
}

/** The window's own title bar: a drag region with the title and, except on the Mac, the window controls. */
export function TitleBar() {
  const mac = onMac();
  // A control the shell cannot carry out now (no window) leaves nothing to tell the student.
  const run = (action: () => Promise<unknown>) => () => void action().catch(() => {});
  return (
    <header className={mac ? "titlebar mac" : "titlebar"} {...drag}>
      <span className="titlebar-title" {...drag}>
        Ardel
      </span>
      {!mac && (
        <div className="wc">
          <button type="button" aria-label="Minimize" title="Minimize" onClick={run(appWindow.minimize)}>
            <Icon name="minimize" />
          </button>
          <button type="button" aria-label="Maximize" title="Maximize" onClick={run(appWindow.toggleMaximize)}>
            <Icon name="maximize" />
          </button>
          <button type="button" aria-label="Close" title="Close" className="close" onClick={run(appWindow.close)}>
            <Icon name="x" />
          </button>
        </div>
      )}
    </header>
  );
}
