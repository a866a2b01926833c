// The Plan tab: the milestones with the shown one's card, or the way to set the assignment up.
import { useEffect, useMemo, useRef, useState, type FormEvent } from "react";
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
import { Block, Button, EmptyState, focusQuietly, Icon, plural, TextField } from "../../ui";
import { AssignmentQuestions } from "./AssignmentQuestions";
import { MilestoneCard } from "./MilestoneCard";
import { MilestoneList } from "./MilestoneList";
import { milestoneCounts, moveByStep, moveToPlaceOf, shownMilestone, tidyingLine } from "./milestones";
import { RestartDialog } from "./RestartDialog";
import { ScopeBlock } from "./ScopeBlock";
import { SidePanels } from "./SidePanels";
import { UndoToast } from "./UndoToast";
import { usePlanChanges } from "./use_plan_changes";
import { useUndoOffer } from "./use_undo_offer";

export interface PlanViewProps {
  course: Course;
  assignmentId: number;
  info: CourseModelAssignment | null;
  onOpenNote: (note: WorkNote) => void;
}

type RestartTarget = null | "assignment" | number;

const idsOf = (plan: SetupState | null) => plan?.milestones.map((milestone) => milestone.id) ?? [];

export function PlanView({ course, assignmentId, info, onOpenNote }: PlanViewProps) {
  const { modelVersion, toast, openSetup, go } = useApp();
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [newTitle, setNewTitle] = useState("");
  const [restart, setRestart] = useState<RestartTarget>(null);
  const [restarting, setRestarting] = useState(false);
  const [starting, setStarting] = useState(false);
  // The plan, its queued changes, the hidden deleted ids and the offer of the last deletion.
  const changes = usePlanChanges(course.id, assignmentId);
  const { plan: setup, hidden, undoable, load, dropOffer } = changes;
  useEffect(() => {
    load().catch(() => {});
  }, [load, modelVersion]);

  // The Undo stays while the student is in the plan or its toast; a deletion made here takes
  // the focus to it, and an undo takes it to the milestone back in the list.
  const cols = useRef<HTMLDivElement>(null);
  const toastBox = useRef<HTMLDivElement>(null);
  const held = useMemo(() => [cols, toastBox], []);
  const [deletedHere, setDeletedHere] = useState(false);
  const [focusRow, setFocusRow] = useState<number | null>(null);
  const undo = () => {
    const milestone = undoable;
    if (!milestone) return;
    changes.unhide(milestone.id);
    setFocusRow(milestone.id);
    void changes.apply({ run: () => setupApi.restore(assignmentId, milestone) });
  };
  useUndoOffer(setup ? undoable : null, dropOffer, undo, held);
  useEffect(() => {
    if (focusRow === null) return;
    const row = cols.current?.querySelector<HTMLElement>(`[data-milestone="${focusRow}"] .ms-row`) ?? null;
    if (focusQuietly(row)) setFocusRow(null);
  }, [focusRow, setup, hidden]);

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

  const milestones = setup.milestones.filter((milestone) => !hidden.includes(milestone.id));
  const ids = milestones.map((milestone) => milestone.id);
  const currentMilestone = firstTodo(milestones);
  const shown = shownMilestone(milestones, selectedId);
  const { done, total } = milestoneCounts(milestones);
  const inScope = Array.isArray(setup.scope?.inScope)
    ? setup.scope.inScope.filter((label): label is string => typeof label === "string")
    : [];

  // Moves are worked out when their turn comes, on the plan as it then stands.
  const step = (id: number, by: -1 | 1) =>
    void changes.apply({ run: (plan) => setupApi.reorder(assignmentId, moveByStep(idsOf(plan), id, by)) });
  const drop = (source: number, target: number) =>
    void changes.apply({
      run: (plan) => setupApi.reorder(assignmentId, moveToPlaceOf(idsOf(plan), source, target)),
    });

  /** An edit from the card; finishing the current milestone tidies the course notes after it. */
  const edit = (milestoneEdit: MilestoneEdit) => {
    const finishing =
      milestoneEdit.id === currentMilestone?.id &&
      (milestoneEdit.status === "done" || milestoneEdit.status === "skipped");
    return changes.apply({
      run: () => setupApi.edit(milestoneEdit),
      tidiesAfter: finishing ? currentMilestone.title : undefined,
    });
  };

  const add = (event: FormEvent) => {
    event.preventDefault();
    const title = newTitle.trim();
    if (title === "") return;
    // The field is free for the next one at once; a failure puts the text back if it is empty.
    setNewTitle("");
    void changes
      .apply({ run: () => setupApi.add(assignmentId, title) })
      .then((stored) => stored || setNewTitle((typed) => (typed === "" ? title : typed)));
  };

  const remove = (milestone: Milestone) => {
    changes.hide(milestone);
    setDeletedHere(true);
    setSelectedId(null);
    void changes.apply({ run: () => setupApi.remove(milestone.id) }).then((stored) => {
      if (!stored) changes.unhide(milestone.id);
    });
  };

  const confirmRestart = () => {
    const target = restart;
    if (target === null) return;
    const milestoneId = target === "assignment" ? null : target;
    setRestarting(true);
    void changes.apply({ run: () => setupApi.restart(assignmentId, milestoneId) }).then((stored) => {
      setRestarting(false);
      if (!stored) return;
      setRestart(null);
      setSelectedId(milestoneId);
      toast(
        milestoneId === null
          ? "Assignment restarted. Your files and notes are kept."
          : "Milestone restarted. Other milestones are kept.",
      );
    });
  };

  /** The session opens on the plan as shown: every change asked for is stored first. */
  const work = async () => {
    setStarting(true);
    await changes.settled();
    try {
      const view = await sessionApi.start(course.id, assignmentId, "assignment");
      go({ name: "session", courseId: course.id, sessionId: view.id });
    } catch (failure) {
      toast(errorText(failure), "error");
      setStarting(false);
    }
  };

  // The Undo sits in the Tab order where the milestone was: before the one after it, or the add field.
  const undoPlace = (deleted: Milestone) => () => {
    const after = milestones.find((milestone) => milestone.position >= deleted.position);
    const selector = after ? `[data-milestone="${after.id}"]` : ".ms-add";
    return cols.current?.querySelector(selector) ?? null;
  };

  const restartTitle = typeof restart === "number" ? (milestones.find((m) => m.id === restart)?.title ?? "") : null;

  return (
    <div className="assignment-cols with-plan" ref={cols}>
      <Block kicker="Milestones" aside={`${done} of ${total}`} className="ms-block scrolling">
        <p className="caption">Drag the handles to reorder milestones.</p>
        {changes.tidyingAfter !== null && (
          <p className="caption plan-busy" aria-live="polite">
            <Icon name="timer" />
            {tidyingLine(changes.tidyingAfter, changes.waiting)}
          </p>
        )}
        <MilestoneList
          milestones={milestones}
          currentId={currentMilestone?.id ?? null}
          selectedId={shown?.id ?? null}
          onSelect={setSelectedId}
          onStep={step}
          onDrop={drop}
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
          <Button
            variant="quiet"
            icon="refresh"
            disabled={changes.running !== null}
            onClick={() => setRestart("assignment")}
          >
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
            currentId={currentMilestone?.id ?? null}
            starting={starting}
            onEdit={edit}
            onMove={(by) => ids[ids.indexOf(shown.id) + by] !== undefined && step(shown.id, by)}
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
        <RestartDialog
          title={restartTitle}
          busy={restarting}
          onCancel={() => setRestart(null)}
          onRestart={confirmRestart}
        />
      )}
      {undoable && (
        <UndoToast
          key={undoable.id}
          text={`Deleted “${undoable.title}”`}
          onUndo={undo}
          takeFocus={deletedHere}
          box={toastBox}
          place={undoPlace(undoable)}
        />
      )}
    </div>
  );
}
