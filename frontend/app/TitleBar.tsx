import { appWindow } from "../api";

/** The window's own title bar: a drag region with the title and the window controls. */
export function TitleBar() {
  return (
    <header className="titlebar" data-drag-region="">
      <span className="titlebar-title" data-drag-region="">
        Ardel
      </span>
      <div className="wc">
        <button type="button" aria-label="Minimize" title="Minimize" onClick={() => appWindow.minimize()}>
          <svg viewBox="0 0 24 24" className="icon sm" aria-hidden="true">
            <path d="M6 12h12" />
          </svg>
        </button>
        <button type="button" aria-label="Maximize" title="Maximize" onClick={() => appWindow.toggleMaximize()}>
          <svg viewBox="0 0 24 24" className="icon sm" aria-hidden="true">
            <rect x="6" y="6" width="12" height="12" rx="1" />
          </svg>
        </button>
        <button type="button" aria-label="Close" title="Close" className="close" onClick={() => appWindow.close()}>
          <svg viewBox="0 0 24 24" className="icon sm" aria-hidden="true">
            <path d="M7 7l10 10M17 7L7 17" />
          </svg>
        </button>
      </div>
    </header>
  );
}
