import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from "react";
import { appVersion } from "../../api";
import type { SettingsTab } from "../../state";
import { Icon, Strip, dialogOpen } from "../../ui";
import { AccountSection } from "./AccountSection";
import { BoardSection } from "./BoardSection";
import { FilesSection } from "./FilesSection";
import { GeneralSection } from "./GeneralSection";
import { HelpSection } from "./HelpSection";
import { sectionOfTab, sections, sectionsMatching, type SectionId } from "./sections";
import { SettingsSection } from "./SettingsSection";
import { useAccount } from "./useAccount";
import { useReadingSection } from "./useReadingSection";
import { WorkSection } from "./WorkSection";
import "./settings.css";

export interface SettingsScreenProps {
  tab?: SettingsTab;
  /** The Updates section's content. */
  updates: ReactNode;
}

function useVersion(): string {
  const [version, setVersion] = useState("");
  useEffect(() => {
    appVersion().then(setVersion, () => {});
  }, []);
  return version;
}

/** Settings: one scrolling page of sections, a navigation column and a search box. */
export function SettingsScreen({ tab, updates }: SettingsScreenProps) {
  const account = useAccount();
  const version = useVersion();
  const [query, setQuery] = useState("");
  const search = useRef<HTMLInputElement>(null);
  const column = useRef<HTMLDivElement>(null);
  const { current, show } = useReadingSection(column, sectionOfTab(tab), `${query}\n${account?.email ?? ""}`);

  useEffect(() => {
    if (tab) show(sectionOfTab(tab), false);
    // Only when the screen opens: a new tab makes a new screen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.ctrlKey || event.altKey || event.key.toLowerCase() !== "f" || dialogOpen()) return;
      event.preventDefault();
      search.current?.focus();
      search.current?.select();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const onSearchKey = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape" || query === "") return;
    event.preventDefault();
    event.stopPropagation();
    setQuery("");
  };

  const shown = sectionsMatching(query);
  const content: Record<SectionId, ReactNode> = {
    account: <AccountSection account={account} />,
    files: <FilesSection />,
    work: <WorkSection />,
    board: <BoardSection />,
    help: <HelpSection />,
    updates,
    general: <GeneralSection version={version} />,
  };

  return (
    <main className="screen no-tray settings-screen">
      <Strip>
        <h1 className="who">Settings</h1>
        <span className="spacer" />
        <label className="field settings-search">
          <Icon name="search" />
          <input
            ref={search}
            type="search"
            placeholder="Search settings"
            aria-label="Search settings"
            aria-keyshortcuts="Control+F"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={onSearchKey}
          />
          <span className="kbd" aria-hidden="true">
            Ctrl F
          </span>
        </label>
      </Strip>
      <div className="settings-body">
        <nav className="settings-nav" aria-label="Settings sections">
          {shown.map((section) => (
            <button
              key={section.id}
              type="button"
              className={section.id === current ? "is-current" : undefined}
              aria-current={section.id === current ? "true" : undefined}
              onClick={() => show(section.id, true)}
            >
              {section.title}
            </button>
          ))}
        </nav>
        <div className="settings" ref={column}>
          {shown.length === 0 && (
            <p className="caption no-match">
              {`No settings match “${query.trim()}”. Try “folders”, “doodles” or “shortcuts”.`}
            </p>
          )}
          {/* Sections a search leaves out are hidden, not dropped, so what was typed in them stays. */}
          {sections.map((section) => (
            <SettingsSection key={section.id} section={section} hidden={!shown.includes(section)}>
              {content[section.id]}
            </SettingsSection>
          ))}
        </div>
      </div>
    </main>
  );
}
