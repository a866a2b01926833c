import { useState } from "react";
import { errorReportsOn, setErrorReports } from "../../api";
import { useApp } from "../../state";
import { Block, Chip } from "../../ui";
import { platformName } from "./about";
import { FeedbackBlock } from "./FeedbackBlock";
import { LicencesBlock } from "./LicencesBlock";

function ErrorReportsBlock() {
  const [on, setOn] = useState(errorReportsOn);
  const choose = (next: boolean) => {
    setErrorReports(next);
    setOn(next);
  };
  return (
    <Block kicker="Error reports">
      <div className="row-actions" role="group" aria-label="Error reports">
        <Chip selected={on} onClick={() => choose(true)}>
          Send them
        </Chip>
        <Chip selected={!on} onClick={() => choose(false)}>
          Don’t send
        </Chip>
      </div>
      <p className="caption">
        When something breaks, Ardel can send the error message, where in Ardel it broke and the app version, so it gets
        fixed. Paths, home folders and email addresses are taken out first. Never your files.
      </p>
    </Block>
  );
}

function CourseFoldersBlock() {
  const { courses } = useApp();
  return (
    <Block kicker="Course folders">
      <dl className="facts">
        {courses.map((course) => (
          <div key={course.id}>
            <dt>{course.name}</dt>
            <dd className="mono">{course.folder}</dd>
          </div>
        ))}
      </dl>
      <p className="caption">Ardel reads these folders but never changes your files.</p>
    </Block>
  );
}

export function GeneralSection({ version }: { version: string }) {
  return (
    <>
      <FeedbackBlock version={version} />
      <ErrorReportsBlock />
      <CourseFoldersBlock />
      <LicencesBlock />
      <p className="caption about">{`Ardel ${version} · beta · ${platformName(navigator.userAgent)}`}</p>
    </>
  );
}
