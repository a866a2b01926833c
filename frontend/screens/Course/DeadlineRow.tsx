import type { Assessment } from "../../api";
import { Button, daysFromToday, dueLabel, readableDue, relativeDay } from "../../ui";
import { dueSoon } from "../shared/Course";

/** The day of the month and the short month of a due text's date, at local midnight. */
function dateBlock(due: string | null): [string, string] {
  if (!due || !readableDue(due.slice(0, 10))) return ["—", ""];
  const [year, month, day] = due.slice(0, 10).split("-").map(Number);
  const date = new Date(year, month - 1, day);
  return [String(date.getDate()), date.toLocaleDateString("en-GB", { month: "short" })];
}

export function DeadlineRow({
  assessment,
  folderName,
  onEdit,
  onOpen,
}: {
  assessment: Assessment;
  /** The linked assignment's name, when the row shows it. */
  folderName?: string;
  onEdit: () => void;
  onOpen?: () => void;
}) {
  const { due } = assessment;
  const past = due ? daysFromToday(due) < 0 : false;
  const classes = ["due-row", dueSoon(due) && "soon", past && "past"].filter(Boolean).join(" ");
  const [day, month] = dateBlock(due);
  const line = [
    assessment.kind,
    due ? [dueLabel(due), relativeDay(due)].filter((part) => part !== "").join(" · ") : "no date",
    assessment.weight,
    folderName !== undefined ? `folder: ${folderName}` : null,
  ].filter((part) => part);
  return (
    <li className={classes}>
      <span className="due-date" aria-hidden="true">
        <b className="num">{day}</b>
        <span className="caption">{month}</span>
      </span>
      <span className="due-text">
        <b>{assessment.title}</b>
        <span className="caption">{line.join(" · ")}</span>
      </span>
      <span className="due-buttons">
        {onOpen && (
          <Button
            variant="icon-only"
            icon="folder"
            aria-label="Open assignment"
            title="Open assignment"
            onClick={onOpen}
          />
        )}
        <Button variant="icon-only" icon="pen" aria-label="Edit" title="Edit" onClick={onEdit} />
      </span>
    </li>
  );
}
