// The Plan tab: the milestones with the shown one's card, or the way to set the assignment up.
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import {
  errorText,
  firstTodo,
  openQuestions,
  sessionApi,
  setupApi,
  type Course,
  type CourseModelAssignment,
  type Milestone,
  type MilestoneEdit,
  type SetupState,
  type WorkNote,
} from "../../api";
import { useApp } from "../../state";
import { Block, Button, EmptyState, plural, TextField } from "../../ui";
import { AssignmentQuestions } from "./AssignmentQuestions";
import { MilestoneCard } from "./MilestoneCard";
import { MilestoneList } from "./MilestoneList";
import { milestoneCounts, moveToPlaceOf, shownMilestone } from "./milestones";
import { RestartDialog } from "./RestartDialog";
import { ScopeBlock } from "./ScopeBlock";
import { SidePanels } from "./SidePanels";
import { UndoToast } from "./UndoToast";

/** How long a deleted milestone can be brought back before it is deleted for good. */
export const UNDO_MS = 7000;

export interface PlanViewProps {
  course: Course;
  assignmentId: number;
  info: CourseModelAssignment | null;
  onOpenNote: (note: WorkNote) => void;
}

type RestartTarget = null | "assignment" | number;

interface PendingDelete {
  milestone: Milestone;
  timer?: ReturnType<typeof setTimeout>;
}

export function PlanView({ course, assignmentId, info, onOpenNote }: PlanViewProps) {
  const { modelVersion, bumpModel, toast, openSetup, go } = useApp();
  const [setup, setSetup] = useState<SetupState | null | undefined>(undefined);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [newTitle, setNewTitle] = useState("");
  const [busy, setBusy] = useState(false);
  const [restart, setRestart] = useState<RestartTarget>(null);
  const [starting, setStarting] = useState(false);
  // A deleted milestone stays hidden, and can be brought back, until it is deleted for good.
  const [deleted, setDeleted] = useState<Milestone | null>(null);
  const pendingDelete = useRef<PendingDelete | null>(null);
  const running = useRef(false);

  const load = useCallback(() => setupApi.view(assignmentId).then((state) => setSetup(state)), [assignmentId]);
  useEffect(() => {
    load().catch(() => {});
  }, [load, modelVersion]);

  /** Sends the deletion waiting for its undo, if there is one. */
  const sendPendingDelete = async () => {
    const pending = pendingDelete.current;
    if (!pending) return;
    clearTimeout(pending.timer);
    pendingDelete.current = null;
    await setupApi.remove(pending.milestone.id);
  };

  /** One plan change at a time: the command, then the setup again and every view told. */
  const change = async (command: () => Promise<unknown>): Promise<boolean> => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    try {
      await sendPendingDelete();
      await command();
      await load().catch(() => {});
      bumpModel();
      return true;
    } catch (failure) {
      toast(errorText(failure), "error");
      await load().catch(() => {});
      return false;
    } finally {
      setDeleted(pendingDelete.current?.milestone ?? null);
      running.current = false;
      setBusy(false);
    }
  };
  const latestChange = useRef(change);
  latestChange.current = change;

  // Leaving the screen sends a deletion still waiting for its undo.
  useEffect(
    () => () => {
      const pending = pendingDelete.current;
      if (!pending) return;
      clearTimeout(pending.timer);
      pendingDelete.current = null;
      setupApi.remove(pending.milestone.id).then(bumpModel, () => {});
    },
    [bumpModel],
  );

  if (setup === undefined) return <div />;

  if (setup === null || setup.status === "answering") {
    const left = setup ? openQuestions(setup).length : 0;
    return (
      <div className="assignment-cols before-plan">
        <Block>
          {setup === null ? (
            <EmptyState
              title="Let’s set this one up"
              action={
                <Button variant="primary" icon="play" onClick={() => openSetup(course.id, assignmentId)}>
                  Set up
                </Button>
              }
            >
              I’ll ask a few things about your part — which option, what’s yours in the group, what you’re building with
              — then split it into milestones.
            </EmptyState>
          ) : (
            <EmptyState
              title="Setup isn’t finished"
              action={
                <Button variant="primary" icon="play" onClick={() => openSetup(course.id, assignmentId)}>
                  Finish setup
                </Button>
              }
            >
              Your answers so far are saved{left > 0 ? ` — ${plural(left, "question")} left` : ""}. Then I’ll plan your
              part.
            </EmptyState>
          )}
        </Block>
        <div className="side-col">{info?.read && <AssignmentQuestions info={info} />}</div>
      </div>
    );
  }

  const milestones = setup.milestones.filter((milestone) => milestone.id !== deleted?.id);
  const ids = milestones.map((milestone) => milestone.id);
  const current = firstTodo(milestones);
  const shown = shownMilestone(milestones, selectedId);
  const { done, total } = milestoneCounts(milestones);
  const inScope = Array.isArray(setup.scope?.inScope)
    ? setup.scope.inScope.filter((label): label is string => typeof label === "string")
    : [];

  const reorder = (order: number[]) => void change(() => setupApi.reorder(assignmentId, order));
  const edit = (milestoneEdit: MilestoneEdit) => void change(() => setupApi.edit(milestoneEdit));

  const add = (event: FormEvent) => {
    event.preventDefault();
    const title = newTitle.trim();
    if (title === "") return;
    void change(() => setupApi.add(assignmentId, title)).then((ok) => ok && setNewTitle(""));
  };

  /** Sends the waiting deletion once its undo time is over (after a change that runs then). */
  const sendAfter = (pending: PendingDelete, ms: number) => {
    pending.timer = setTimeout(() => {
      if (pendingDelete.current !== pending) return;
      if (running.current) sendAfter(pending, UNDO_MS / 10);
      else void latestChange.current(async () => {});
    }, ms);
  };

  const remove = (milestone: Milestone) => {
    if (running.current) return;
    // A second deletion sends the first one for good.
    if (pendingDelete.current) void latestChange.current(async () => {});
    const pending: PendingDelete = { milestone };
    sendAfter(pending, UNDO_MS);
    pendingDelete.current = pending;
    setDeleted(milestone);
    setSelectedId(null);
  };

  const undo = () => {
    const pending = pendingDelete.current;
    if (!pending) return;
    clearTimeout(pending.timer);
    pendingDelete.current = null;
    setDeleted(null);
  };

  const confirmRestart = () => {
    const target = restart;
    if (target === null) return;
    const milestoneId = target === "assignment" ? null : target;
    void change(() => setupApi.restart(assignmentId, milestoneId)).then((ok) => {
      if (!ok) return;
      setRestart(null);
      setSelectedId(milestoneId);
      toast(
        milestoneId === null
          ? "Assignment restarted. Your files and notes are kept."
          : "Milestone restarted. Other milestones are kept.",
      );
    });
  };

  const work = async () => {
    setStarting(true);
    // A deletion waiting for its undo goes first, so the session opens on the plan as shown.
    if (pendingDelete.current && !(await change(async () => {}))) {
      setStarting(false);
      return;
    }
    try {
      const view = await sessionApi.start(course.id, assignmentId, "assignment");
      go({ name: "session", courseId: course.id, sessionId: view.id });
    } catch (failure) {
      toast(errorText(failure), "error");
      setStarting(false);
    }
  };

  const restartTitle = typeof restart === "number" ? (milestones.find((m) => m.id === restart)?.title ?? "") : null;

  return (
    <div className="assignment-cols with-plan">
      <Block kicker="Milestones" aside={`${done} of ${total}`} className="ms-block scrolling">
        <p className="caption">Drag the handles to reorder milestones.</p>
        <MilestoneList
          milestones={milestones}
          currentId={current?.id ?? null}
          selectedId={shown?.id ?? null}
          disabled={busy}
          onSelect={setSelectedId}
          onReorder={reorder}
        />
        <form className="ms-add" onSubmit={add}>
          <TextField
            icon="plus"
            onCard
            aria-label="Add a milestone"
            placeholder="Add a milestone"
            value={newTitle}
            onChange={(event) => setNewTitle(event.target.value)}
          />
        </form>
        <div>
          <Button variant="quiet" icon="refresh" disabled={busy} onClick={() => setRestart("assignment")}>
            Restart assignment
          </Button>
        </div>
      </Block>
      <div className="ms-middle">
        {shown ? (
          <MilestoneCard
            key={shown.id}
            milestone={shown}
            milestones={milestones}
            currentId={current?.id ?? null}
            starting={starting}
            onEdit={edit}
            onMove={(step) => {
              const neighbour = ids[ids.indexOf(shown.id) + step];
              if (neighbour !== undefined) reorder(moveToPlaceOf(ids, shown.id, neighbour));
            }}
            onDelete={() => remove(shown)}
            onRestart={() => setRestart(shown.id)}
            onWork={() => void work()}
          />
        ) : (
          <Block>
            <EmptyState title="No milestones">Add one on the left, or change your setup to plan again.</EmptyState>
          </Block>
        )}
      </div>
      <div className="side-col scrolling">
        {setup.scope && <ScopeBlock scope={setup.scope} onChange={() => openSetup(course.id, assignmentId, true)} />}
        <SidePanels assignmentId={assignmentId} onOpen={onOpenNote} />
        {info?.read && <AssignmentQuestions info={info} inScope={inScope} />}
      </div>
      {restart !== null && (
        <RestartDialog title={restartTitle} busy={busy} onCancel={() => setRestart(null)} onRestart={confirmRestart} />
      )}
      {deleted && <UndoToast text={`Deleted “${deleted.title}”`} onUndo={undo} />}
    </div>
  );
}
