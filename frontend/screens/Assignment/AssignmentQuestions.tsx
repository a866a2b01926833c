// "What this asks": the assignment's summary and the questions read from its brief.
import type { CourseModelAssignment } from "../../api";
import { Block } from "../../ui";

export function AssignmentQuestions({
  info,
  inScope = [],
}: {
  info: CourseModelAssignment;
  /** The labels of the student's part; the other questions are dimmed. */
  inScope?: readonly string[];
}) {
  return (
    <Block kicker="What this asks" className="asks">
      {info.summary && <p className="caption">{info.summary}</p>}
      <ul className="asks-list">
        {info.questions.map((question, i) => (
          <li
            key={`${question.label}-${i}`}
            className={inScope.length > 0 && !inScope.includes(question.label) ? "muted" : undefined}
          >
            <b>{question.label}</b> {question.text}
          </li>
        ))}
      </ul>
    </Block>
  );
}
