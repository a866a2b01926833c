// Which class the files are for: the guess and one card per class, and "A new class".
import type { ReactNode } from "react";
import { ChoiceCard, fileSize, Icon, plural, type IconName } from "../../ui";
import type { Intake } from "./use_intake";

function ClassCard({
  picked,
  onPick,
  tag,
  children,
}: {
  picked: boolean;
  onPick: () => void;
  tag: string | null;
  children: ReactNode;
}) {
  return (
    <ChoiceCard className="class-card" selected={picked} onPick={onPick}>
      {tag && <span className="tag now">{tag}</span>}
      {children}
    </ChoiceCard>
  );
}

export function ClassStep({ intake }: { intake: Intake }) {
  const { files, courses, guess, picked, setPicked, openCourseId } = intake;
  const guessedIcon: IconName = guess?.kind === "match" ? "check" : "help";
  const topTag = (id: number | "new") => {
    if (guess && guess.kind !== "none" && guess.pick === id) return "Best match";
    return id === openCourseId ? "Open now" : null;
  };
  return (
    <>
      <ul className="file-chips" aria-label="Files">
        {files.map((file) => (
          <li key={file.path} className="chip">
            <Icon name="file" />
            {file.name}
            <span className="caption">{fileSize(file.size)}</span>
          </li>
        ))}
      </ul>
      <h1 className="board-display">Which class is this for?</h1>
      {guess === null ? (
        <div className="skel" style={{ width: "60%" }} />
      ) : (
        guess.line && (
          <p className={guess.kind === "match" ? "guess-line ok" : "guess-line"}>
            <Icon name={guessedIcon} />
            {guess.line}
          </p>
        )
      )}
      <div className="class-cards">
        {courses.map((course) => (
          <ClassCard
            key={course.id}
            picked={picked === course.id}
            onPick={() => setPicked(course.id)}
            tag={topTag(course.id)}
          >
            {course.code && course.code !== course.name && <span className="tag">{course.code}</span>}
            <b>{course.name}</b>
            <span className="caption">
              {plural(course.assignmentCount, "assignment")}
              {course.syllabusFileId === null && " · no syllabus"}
            </span>
          </ClassCard>
        ))}
        <ClassCard
          picked={picked === "new"}
          onPick={() => setPicked("new")}
          tag={guess?.pick === "new" ? "Best match" : null}
        >
          <b className="new-class">
            <Icon name="plus" />A new class
          </b>
          <span className="caption">I’ll set it up with you</span>
        </ClassCard>
      </div>
    </>
  );
}
