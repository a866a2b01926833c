// The Settings page's sections, in order, with the words a search finds each by.
import type { SettingsTab } from "../../state";

export type SectionId = "account" | "files" | "work" | "board" | "help" | "updates" | "general";

export interface Section {
  id: SectionId;
  title: string;
  words: string;
}

export const sections: readonly Section[] = [
  { id: "account", title: "Account", words: "account email sign out log out signed in" },
  {
    id: "files",
    title: "Files",
    words: "files folders location documents directory organise organize copy brief my work class",
  },
  {
    id: "work",
    title: "Your kinds of work",
    words: "work writing essay report book problem sets math code coding editor vscode vs code programming",
  },
  {
    id: "board",
    title: "The board",
    words: "appearance board doodles drawings background look theme smudges chalk eraser texture plain",
  },
  {
    id: "help",
    title: "Tips & shortcuts",
    words: "help tips onboarding guide reset shortcuts keyboard keys escape back arrows",
  },
  {
    id: "updates",
    title: "Updates",
    words:
      "update updates upgrade new version check latest install restart download whats new release notes changes changelog",
  },
  {
    id: "general",
    title: "Feedback & about",
    words:
      "feedback bug report error reports privacy course folders version about support contact email help licences licenses open source credits third party",
  },
];

const tabSections: Record<SettingsTab, SectionId> = {
  account: "account",
  preferences: "files",
  help: "help",
  general: "general",
};

/** The section a route's tab names; the first section without one. */
export function sectionOfTab(tab: SettingsTab | undefined): SectionId {
  return tab ? tabSections[tab] : sections[0].id;
}

/** The words of a query: trimmed, lower-cased, split at white space. */
export function queryWords(query: string): string[] {
  const trimmed = query.trim().toLowerCase();
  return trimmed === "" ? [] : trimmed.split(/\s+/);
}

/** The sections in which every word of the query occurs (in the title or the search words); all for none. */
export function sectionsMatching(query: string): Section[] {
  const words = queryWords(query);
  return sections.filter((section) => {
    const haystack = `${section.title} ${section.words}`.toLowerCase();
    return words.every((word) => haystack.includes(word));
  });
}
