import { useApp } from "../state";
import { Button, ErrorBoundary, Icon, Toast, useFocusFirstField } from "../ui";
import { WindowFrame } from "./frame";
import { ScreenRouter } from "./ScreenRouter";
import { standInScreens, type ScreenSet } from "./screens";
import { KEPT_HOME_HEADING_CLASS } from "./start_choice";

/** The course list could not be read: in place of any screen, with the focus on the way on. */
function LoadFault({ text, retry }: { text: string; retry: () => void }) {
  const fault = useFocusFirstField<HTMLDivElement>("button");
  return (
    <div className="fault" role="alert" ref={fault}>
      <p className="board-title">I couldn’t open your courses.</p>
      <p className="body">{text}</p>
      <Button variant="primary" icon="refresh" onClick={retry}>
        Try again
      </Button>
    </div>
  );
}

/** While the account and the first course list load: the outline of a screen. With the
 * bare frame around it, it depends on nothing that loads, so the build draws it into the page
 * and the window paints it before any script has run. */
function Opening() {
  return (
    <div className="opening" aria-busy="true" aria-label="Loading">
      {/* Home's heading, written in before the app runs when the last start kept its courses. */}
      <div className={KEPT_HOME_HEADING_CLASS} aria-hidden="true" />
      <div className="skel hand" />
      <div className="skel" />
      <div className="skel short" />
    </div>
  );
}

/** What the window shows: sign-in, first start or the framed screens, and what lies over them. */
export function AppRoot({ screens = standInScreens }: { screens?: ScreenSet }) {
  const app = useApp();
  const {
    account,
    accountKept,
    offline,
    loaded,
    loadError,
    courses,
    intake,
    dragOver,
    dragHint,
    setupFor,
    toastText,
    toastKind,
  } = app;
  const S = screens;

  // Every state draws the frame first in the same fragment, so the title bar painted while
  // loading stays in place as the screen arrives.
  if (loadError !== null && !loaded) {
    return (
      <>
        <WindowFrame bare>
          <LoadFault text={loadError} retry={() => void app.firstLoad()} />
        </WindowFrame>
      </>
    );
  }
  if (!loaded || (account === undefined && !offline && !accountKept)) {
    return (
      <>
        <WindowFrame bare drawing={false}>
          <Opening />
        </WindowFrame>
      </>
    );
  }

  const way = { label: "Try again", onClick: () => {} };
  const covered = intake !== null || setupFor !== null;
  let frame;
  if (account === null) {
    frame = (
      <WindowFrame bare covered={covered}>
        <ErrorBoundary way={way}>
          <S.signIn />
        </ErrorBoundary>
      </WindowFrame>
    );
  } else if (courses.length > 0) {
    frame = (
      <WindowFrame covered={covered}>
        <ScreenRouter screens={screens} />
      </WindowFrame>
    );
  } else {
    frame = (
      <WindowFrame bare covered={covered}>
        <ErrorBoundary way={way}>
          <S.firstStart />
        </ErrorBoundary>
      </WindowFrame>
    );
  }

  return (
    <>
      {frame}
      {intake && (
        <ErrorBoundary way={{ label: "Close", onClick: app.closeIntake }}>
          <S.addAssignment
            files={intake.files}
            courseId={intake.courseId}
            preselect={intake.preselect}
            onClose={app.closeIntake}
          />
        </ErrorBoundary>
      )}
      {dragOver && dragHint && (
        <div className="drop-overlay">
          <div className="drop-card">
            <Icon name="upload" size="md" />
            {dragHint}
          </div>
        </div>
      )}
      {setupFor && (
        <ErrorBoundary way={{ label: "Close", onClick: app.closeSetup }}>
          <S.setup
            key={`${setupFor.assignmentId}:${setupFor.change}`}
            courseId={setupFor.courseId}
            assignmentId={setupFor.assignmentId}
            change={setupFor.change}
          />
        </ErrorBoundary>
      )}
      <S.updates />
      {toastText && <Toast text={toastText} kind={toastKind} />}
    </>
  );
}
