// A row in a course's list of assignments: it opens the assignment.
import type { ReactNode } from "react";
import { useApp } from "../../../state";
import { CutName, Icon } from "../../../ui";

export interface AssignmentRowProps {
  courseId: number;
  assignmentId: number;
  name: string;
  caption: ReactNode;
  /** What stands at the row's end. */
  end: ReactNode;
}

export function AssignmentRow({ courseId, assignmentId, name, caption, end }: AssignmentRowProps) {
  const { go } = useApp();
  return (
    <button type="button" className="list-row" onClick={() => go({ name: "assignment", courseId, assignmentId })}>
      <Icon name="folder" />
      <span className="row-text">
        <b>
          <CutName name={name} />
        </b>
        <span className="caption">{caption}</span>
      </span>
      {end}
    </button>
  );
}
