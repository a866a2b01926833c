// What was made, before the setup questions.
import type { Intake } from "./use_intake";

export function DoneStep({ intake }: { intake: Intake }) {
  const { result, picked, course, safeName, filesText } = intake;
  if (!result) return null;
  return (
    <>
      <h1 className="board-display">All set. Now let’s plan it.</h1>
      <dl className="done-list">
        <dt>Class</dt>
        <dd>{picked === "new" ? `${safeName} · new` : course?.name}</dd>
        <dt>Assignment</dt>
        <dd>{result.folder}</dd>
        <dt>Files</dt>
        <dd>{filesText} copied in</dd>
        {picked === "new" && (
          <>
            <dt>Syllabus</dt>
            <dd>
              {result.syllabusLater ? (
                <>
                  <mark>Later</mark> · you’ll see a reminder on the class, nothing pops up
                </>
              ) : (
                "Added"
              )}
            </dd>
          </>
        )}
      </dl>
      <p className="body">
        Next I’ll ask a few questions about the assignment, like which part is yours, and then make the plan.
      </p>
    </>
  );
}
