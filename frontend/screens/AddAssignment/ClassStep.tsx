// Which class the files are for: the guess, the best match and a few classes as cards, "A new
// class", and the other classes in a list that can be searched.
import { useState, type ReactNode } from "react";
import type { Course } from "../../api";
import { ChoiceCard, fileSize, Icon, plural, TextField, type IconName } from "../../ui";
import { bestMatch, classChoices, findClasses } from "./class_choices";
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

const codeOf = (course: Course) => (course.code && course.code !== course.name ? course.code : null);
const countOf = (course: Course) =>
  `${plural(course.assignmentCount, "assignment")}${course.syllabusFileId === null ? " · no syllabus" : ""}`;

/** The classes beyond the cards: a search field and one compact row each. */
function OtherClasses({ courses, intake }: { courses: Course[]; intake: Intake }) {
  const [search, setSearch] = useState("");
  const found = findClasses(courses, search);
  return (
    <div className="other-classes">
      <TextField
        type="search"
        icon="search"
        aria-label="Find a class"
        placeholder={`Find one of ${plural(courses.length, "other class", "other classes")}`}
        value={search}
        onChange={(event) => setSearch(event.target.value)}
        onKeyDown={(event) => {
          // Escape empties a search first; an empty one leaves Escape to the dialog.
          if (event.key !== "Escape" || search === "") return;
          event.preventDefault();
          setSearch("");
        }}
      />
      {found.length === 0 ? (
        <p className="caption">No class called “{search.trim()}”.</p>
      ) : (
        <ul className="class-list" aria-label="Other classes">
          {found.map((course) => (
            <li key={course.id}>
              <button
                type="button"
                className={intake.picked === course.id ? "list-row is-selected" : "list-row"}
                aria-pressed={intake.picked === course.id}
                onClick={() => intake.pickClass(course.id)}
              >
                <b>{course.name}</b>
                {codeOf(course) && <span className="tag">{codeOf(course)}</span>}
                <span className="caption">{countOf(course)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function ClassStep({ intake }: { intake: Intake }) {
  const { files, courses, guess, picked, pickClass, openCourseId } = intake;
  const guessedIcon: IconName = guess?.kind === "match" ? "check" : "help";
  const best = bestMatch(guess);
  const topTag = (id: number | "new") => {
    if (best === id) return "Best match";
    return id === openCourseId ? "Open now" : null;
  };
  const { cards, rest, newFirst } = classChoices(courses, guess, openCourseId);
  const newClass = (
    <ClassCard key="new" picked={picked === "new"} onPick={() => pickClass("new")} tag={topTag("new")}>
      <b className="new-class">
        <Icon name="plus" />A new class
      </b>
      <span className="caption">I’ll set it up with you</span>
    </ClassCard>
  );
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
        {newFirst && newClass}
        {cards.map((course) => (
          <ClassCard
            key={course.id}
            picked={picked === course.id}
            onPick={() => pickClass(course.id)}
            tag={topTag(course.id)}
          >
            {codeOf(course) && <span className="tag">{codeOf(course)}</span>}
            <b>{course.name}</b>
            <span className="caption">{countOf(course)}</span>
          </ClassCard>
        ))}
        {!newFirst && newClass}
      </div>
      {rest.length > 0 && <OtherClasses courses={rest} intake={intake} />}
    </>
  );
}
