// The study board of one session: its items, the running turn, the wrap-up, and the tray
// where the student asks, sends photos and checks their work.
import { useCallback, useEffect, useRef, useState } from "react";
import { sessionApi, workApi, type Course, type WorkNote } from "../../api";
import { photoActionContext, type EmitEvent } from "../../board/render";
import { padScope, pickPhotos, sameRoute, useApp, type Route } from "../../state";
import { Block, Button, EmptyState, focusable, focusArrival, focusIsFree, focusQuietly } from "../../ui";
import { MathsPanel, type MathsOpening } from "../shared/MathsTools";
import { CoachMarks } from "../shared/Tips";
import { pickWorkFolder, WorkFolderPanel } from "../shared/WorkPanels";
import { handoffOf, isAssignmentSession, latestDirectorItem, wrapUpOf, type Handoff } from "./board_items";
import { BoardItems, StudentBubble } from "./BoardItems";
import { BusyBlock, FailureBlock, StopHere } from "./BoardNotes";
import { MilestoneBar } from "./MilestoneBar";
import { NextStep } from "./NextStep";
import { QuestionTray } from "./QuestionTray";
import { SessionStrip } from "./SessionStrip";
import { busyLines, claimMessage, KEEP_GOING, PENDING_CLAIM } from "./texts";
import { useAssignmentEntry, useMilestones, useOpenNotes } from "./useAssignmentWork";
import { useEarlierItems } from "./useEarlierItems";
import { usePhotoTray } from "./usePhotoTray";
import { reportQuietly, turn } from "./session_turns";
import { useSession } from "./useSession";
import { WrapUp } from "./WrapUp";
import "./session.css";

export interface SessionScreenProps {
  course: Course;
  sessionId: number;
}

export function SessionScreen({ course, sessionId }: SessionScreenProps) {
  const { go, bumpModel, setPhotoDrop, backLink, route } = useApp();
  // Where the student is now; null once this screen is gone.
  const here = useRef<Route | null>(route);
  useEffect(() => {
    here.current = route;
    return () => {
      here.current = null;
    };
  }, [route]);
  const photos = usePhotoTray(sessionId);
  const field = useRef<HTMLTextAreaElement>(null);
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  const [tools, setTools] = useState<MathsOpening | null>(null);
  const session = useSession(sessionId, course.id);
  const { view, busy, error } = session;

  const wrapped = session.summary !== null;
  const closed = !wrapped && view != null && view.endedAt !== null;
  /** The view of a session that runs: open, not wrapped up. */
  const live = view != null && !wrapped && !closed ? view : null;
  const running = live !== null;
  const assignmentId = view && isAssignmentSession(view) ? view.assignmentId : null;
  const items = view?.items ?? [];
  const entry = useAssignmentEntry(course.id, assignmentId);
  const milestones = useMilestones(assignmentId, view?.milestone?.id ?? null);
  const openNotes = useOpenNotes(assignmentId, items.length);

  const fallback: Route =
    assignmentId !== null
      ? { name: "assignment", courseId: course.id, assignmentId }
      : { name: "board", courseId: course.id };
  const back = backLink(fallback, entry?.name ?? course.name);

  // Picture files dropped anywhere on the window come here while the session runs.
  const addPhotos = photos.add;
  useEffect(() => {
    if (!running) return;
    setPhotoDrop((paths) => void addPhotos(paths));
    return () => setPhotoDrop(null);
    // The handler prepares through refs and setters, so the first one stays right.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [running, setPhotoDrop]);

  const pickAndAdd = useCallback(() => {
    pickPhotos().then((paths) => addPhotos(paths), reportQuietly);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onEvent = useCallback<EmitEvent>(
    (event) => void sessionApi.event(sessionId, event).catch(() => {}),
    [sessionId],
  );
  const onNote = useCallback(
    (note: WorkNote) => {
      if (assignmentId !== null)
        go({ name: "assignment", courseId: course.id, assignmentId, tab: "files", noteId: note.id });
    },
    [go, course.id, assignmentId],
  );

  const scroller = useRef<HTMLDivElement>(null);
  const top = useRef<HTMLDivElement>(null);
  // The end of the board comes into view as it grows and while something runs; the first
  // showing of a long board jumps there.
  const end = useRef<HTMLDivElement>(null);
  const shown = useRef(false);
  useEffect(() => {
    if (items.length === 0 && busy === null) return;
    end.current?.scrollIntoView?.({ behavior: shown.current ? "smooth" : "auto", block: "end" });
    shown.current = true;
  }, [items.length, busy]);
  // After the jump to the end above, so a first board is not taken for one scrolled to its top.
  const from = useEarlierItems(items.length, scroller, top);
  // A turn or an action ends: the control that started it waited or went, so the focus goes
  // on to what the student does next: the failure's Try again, the wrap-up's title, "Mark
  // milestone done" after a claim the director answered, else the message field or the
  // screen's title, unless the student has put it somewhere meanwhile. The field that sent
  // keeps the focus, and the student goes on typing (a failure is told as an alert).
  const startedFrom = useRef<Element | null | undefined>(undefined);
  useEffect(() => {
    if (busy !== null) {
      startedFrom.current ??= document.activeElement;
      return;
    }
    const from = startedFrom.current;
    startedFrom.current = undefined;
    if (from === undefined || !focusIsFree(from)) return;
    if (from === field.current && document.activeElement === from) return;
    const retry = document.querySelector<HTMLElement>(".session-screen .board-failure button");
    const wrapUp = focusable(document.querySelector<HTMLElement>(".session-screen .wrap-up h2"));
    const claimed = from?.classList.contains("claim-chip")
      ? document.querySelector<HTMLElement>('.session-screen .claim-chip[aria-pressed="true"]')
      : null;
    if (![retry, wrapUp, claimed, field.current].some((next) => focusQuietly(next))) focusArrival();
  }, [busy]);

  const ask = (message: string | null) => void session.runTurn(turn(message));
  const checkWork = () => void session.runTurn(turn(null, { review: true }));
  const claim = () => {
    if (!view?.milestone) return;
    const message = view.claimPending ? PENDING_CLAIM : claimMessage(view.milestone.title);
    void session.runTurn(turn(message, { claim: true }));
  };
  const latest = latestDirectorItem(items);
  const handoff = latest ? handoffOf(latest, assignmentId !== null) : null;
  const openWork = (kind: Handoff) => {
    if (assignmentId === null || !latest) return;
    const key = latest.key;
    void session.runAction(kind === "document" ? busyLines.draft : busyLines.editor, async () => {
      const folder = await workApi.codeFolder(assignmentId);
      if (folder === null) {
        const linked = await pickWorkFolder(assignmentId);
        if (linked === null) return;
        bumpModel();
      }
      if (kind === "document") await workApi.openDraft(assignmentId);
      else await workApi.openEditor(assignmentId);
      setOpenedFor(key);
    });
  };
  const openTools = (question: string | null = null) =>
    setTools((before) => ({ tab: "working", question, n: (before?.n ?? 0) + 1 }));
  const toolsText = (text: string) => {
    session.setDraft((now) => (now.trim() === "" ? text : `${now.trimEnd()}\n${text}`));
    field.current?.focus();
  };
  /** A new session; the student is taken to it only when they are still where they asked for it. */
  const startAgain = () => {
    if (!view) return;
    const began = here.current;
    void session.runAction(busyLines.starting, async () => {
      const fresh = await sessionApi.start(
        view.courseId,
        view.assignmentId,
        view.track === "assignment" ? "assignment" : "course",
      );
      if (sameRoute(here.current, began)) go({ name: "session", courseId: fresh.courseId, sessionId: fresh.id });
    });
  };

  const title = wrapped ? "Session done" : closed ? "Session closed" : assignmentId !== null ? "Working" : "Studying";
  const strip = (
    <SessionStrip
      back={back}
      title={view === null ? "Session" : title}
      assignment={assignmentId !== null ? entry : null}
      running={
        live
          ? {
              startedAt: live.startedAt,
              onEnd: () => void session.end(bumpModel),
              endDisabled: busy !== null || items.length === 0,
            }
          : null
      }
    />
  );

  if (wrapped) {
    return (
      <div className="screen no-tray session-screen">
        {strip}
        <div className="session-board board-scroll">
          <WrapUp
            summary={wrapUpOf(session.summary)}
            course={course}
            onBoard={back.onClick}
            onCards={() => go({ name: "cards" })}
            backLabel={assignmentId !== null ? "Back to the assignment" : "Back to the board"}
          />
        </div>
      </div>
    );
  }

  const last = items[items.length - 1];
  const endsWithWrapUp = last !== undefined && last === latest && last.wrapUp;
  const settled = busy === null && error === null;

  return (
    <div className={`screen ${running ? "with-tray" : "no-tray"} session-screen${tools ? " calc-open" : ""}`}>
      {strip}
      <div className="session-board board-scroll" ref={scroller}>
        <photoActionContext.Provider value={running ? pickAndAdd : undefined}>
          <div className="session-column">
            <div ref={top} className="board-top" />
            {view === null && (
              <Block>
                <EmptyState
                  title="This session is no longer here."
                  action={
                    <Button variant="primary" icon="left" onClick={back.onClick}>
                      Go back
                    </Button>
                  }
                />
              </Block>
            )}
            {view === undefined && session.loadError !== null && (
              <FailureBlock message={session.loadError} onRetry={session.retryLoad} />
            )}
            {live && assignmentId !== null && (
              <>
                <MilestoneBar
                  milestone={live.milestone}
                  n={milestones.findIndex((milestone) => milestone.id === live.milestone?.id) + 1}
                  of={milestones.length}
                  notes={openNotes}
                  onNotes={() => go({ name: "assignment", courseId: course.id, assignmentId, tab: "files" })}
                />
                <WorkFolderPanel assignmentId={assignmentId} onCheck={checkWork} checking={busy !== null} />
              </>
            )}
            <BoardItems items={items} from={from} onEvent={onEvent} onNote={onNote} />
            {busy !== null && session.pending !== null && session.pending !== last?.student && (
              <StudentBubble text={session.pending} />
            )}
            {busy !== null && <BusyBlock line={busy} />}
            {error !== null && <FailureBlock message={error.message} onRetry={error.retry} />}
            {running && endsWithWrapUp && busy === null && (
              <StopHere onEnd={() => void session.end(bumpModel)} onKeepGoing={() => ask(KEEP_GOING)} />
            )}
            {running && settled && items.length > 0 && !endsWithWrapUp && (
              <NextStep
                handoff={handoff}
                opened={latest !== null && openedFor === latest.key}
                onHandoff={() => handoff && openWork(handoff)}
                onCheck={checkWork}
                tryQuestion={latest?.tryQuestion ?? null}
                onPad={() => openTools(latest?.tryQuestion ?? null)}
                onContinue={() => ask(null)}
              />
            )}
            {closed && (
              <Block className="session-closed">
                <p className="body">This session has ended, so nothing more can be added to it.</p>
                <Button variant="primary" icon="play" disabled={busy !== null} onClick={startAgain}>
                  Start a new session
                </Button>
              </Block>
            )}
            <div ref={end} className="board-end" />
          </div>
        </photoActionContext.Provider>
      </div>
      {live && (
        <QuestionTray
          field={field}
          draft={session.draft.text}
          onDraft={(text) => session.setDraft(() => text)}
          onSend={session.send}
          fieldError={session.fieldError}
          busy={busy !== null}
          photos={photos.photos}
          photoBusy={photos.busy}
          photoError={photos.error}
          onRemovePhoto={photos.remove}
          onPictures={(files) => void photos.add(files)}
          onCamera={pickAndAdd}
          onAsk={ask}
          toolsOpen={tools !== null}
          onTools={() => (tools ? setTools(null) : openTools())}
          work={
            assignmentId !== null
              ? { onCheck: checkWork, claim: live.milestone ? { pending: live.claimPending, onClaim: claim } : null }
              : null
          }
          boardEmpty={items.length === 0}
        >
          <CoachMarks screen="session" />
        </QuestionTray>
      )}
      {live && (
        <MathsPanel
          open={tools}
          questions={entry?.questions ?? []}
          scope={padScope(course.id, assignmentId)}
          onSend={toolsText}
          onClose={() => setTools(null)}
        />
      )}
    </div>
  );
}
