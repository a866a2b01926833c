import type { ReactNode } from "react";
import type { Section } from "./sections";

/** One section of the page: its id for the navigation, its title as a heading. */
export function SettingsSection({
  section,
  hidden,
  children,
}: {
  section: Section;
  hidden: boolean;
  children: ReactNode;
}) {
  return (
    <section
      id={`set-${section.id}`}
      data-section={section.id}
      className="settings-section"
      aria-label={section.title}
      hidden={hidden}
    >
      <h2 className="board-title">{section.title}</h2>
      {children}
    </section>
  );
}
