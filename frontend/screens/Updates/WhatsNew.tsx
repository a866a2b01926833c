import type { ReactNode } from "react";
import { Button, Dialog } from "../../ui";

const ITEM = /^[-*•]\s+(.*)$/;

/** Release notes as text: lines starting with a dash, star or bullet become list items. */
export function WhatsNewText({ text }: { text: string }) {
  const parts: ReactNode[] = [];
  let items: string[] = [];
  const closeList = () => {
    if (items.length > 0) {
      parts.push(
        <ul className="whats-new-list" key={parts.length}>
          {items.map((item, i) => (
            <li key={i}>{item}</li>
          ))}
        </ul>,
      );
      items = [];
    }
  };
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    const item = ITEM.exec(line);
    if (item) {
      items.push(item[1] ?? "");
      continue;
    }
    closeList();
    if (line !== "") parts.push(<p key={parts.length}>{line}</p>);
  }
  closeList();
  return <div className="whats-new">{parts}</div>;
}

export function WhatsNewDialog({
  version,
  notes,
  onClose,
  action,
}: {
  version: string;
  notes: string;
  onClose: () => void;
  action?: ReactNode;
}) {
  return (
    <Dialog
      title={`What’s new in Ardel ${version}`}
      onClose={onClose}
      actions={
        <>
          {action}
          {action ? (
            <Button onClick={onClose}>Later</Button>
          ) : (
            <Button variant="primary" onClick={onClose}>
              Got it
            </Button>
          )}
        </>
      }
    >
      <WhatsNewText text={notes} />
    </Dialog>
  );
}
