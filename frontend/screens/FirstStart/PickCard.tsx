import type { ReactNode } from "react";
import { ChoiceCard, Icon, type IconName } from "../../ui";

export interface PickCardProps {
  selected: boolean;
  onPick: () => void;
  title: string;
  tag?: string;
  icon?: IconName;
  children?: ReactNode;
}

/** A card the student picks: pressed while its choice holds. */
export function PickCard({ selected, onPick, title, tag, icon, children }: PickCardProps) {
  return (
    <ChoiceCard className="pick-card" selected={selected} onPick={onPick}>
      {tag && <span className="tag">{tag}</span>}
      {icon && <Icon name={icon} size="md" />}
      <span className="pick-title">{title}</span>
      {children}
    </ChoiceCard>
  );
}
