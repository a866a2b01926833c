// Each assignment's plan changes for the length of the run, outside any screen: the plan as
// last read, the changes queued behind the one that runs (marking a milestone done may wait
// minutes on the course notes' tidy-up), the milestones deleted but not yet read back
// without, and the deletion offered back. Leaving the Plan tab (for Files, or another
// screen) keeps all of it; the tab shown again reads it here. Keyed by assignment id, and
// forgotten with the assignment's course (or at sign-out), which also stops its queue: the
// change that runs is let finish, nothing behind it is sent. It sends no command itself: the
// tab hands it the way to read the plan and each change's command.
import type { Milestone, SetupState } from "../../api";
import { forgetWith } from "../../state";

export interface PlanChange {
  /** The command, given the plan as it stands when the change's turn comes. */
  run: (setup: SetupState | null) => Promise<unknown>;
  /** The title of the milestone whose finishing tidies the course notes, when it does. */
  tidiesAfter?: string;
}

/** What a change tells the rest of the window: the screens to read again, a failure. */
export interface PlanEffects {
  bumpModel: () => void;
  failed: (failure: unknown) => void;
}

/** Reads an assignment's plan (null: no setup). */
export type PlanReader = (assignmentId: number) => Promise<SetupState | null>;

export interface PlanChangesState {
  /** undefined until first read; null when the assignment has no setup. */
  plan: SetupState | null | undefined;
  /** The change that runs now, or null. */
  running: PlanChange | null;
  /** Changes queued behind the one that runs. */
  waiting: number;
  /** Deleted at once: hidden until the plan is read again without them (or they come back). */
  hidden: readonly number[];
  /** The last deleted milestone, offered back. */
  undoable: Milestone | null;
}

const emptyState: PlanChangesState = { plan: undefined, running: null, waiting: 0, hidden: [], undoable: null };

interface Queued extends PlanChange {
  effects: PlanEffects;
  done: (stored: boolean) => void;
}

type Listener = () => void;

/** One assignment's plan and changes. The state is replaced, never changed in place. */
export class AssignmentPlanChanges {
  private state = emptyState;
  private readonly listeners = new Set<Listener>();
  private readonly queue: Queued[] = [];
  private draining: Promise<void> | null = null;
  private reads = 0;
  private lastRead = 0;
  private stopped = false;

  constructor(
    readonly courseId: number,
    private readonly assignmentId: number,
    private readonly read: PlanReader,
  ) {}

  get = (): PlanChangesState => this.state;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private update(change: Partial<PlanChangesState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  /** Reads the plan again; a read that started before one already put in place is dropped. */
  load = async (): Promise<SetupState | null> => {
    const started = ++this.reads;
    const plan = await this.read(this.assignmentId);
    if (started > this.lastRead) {
      this.lastRead = started;
      this.update({ plan });
    }
    return this.state.plan ?? null;
  };

  /** Queues a change; resolves with whether it was stored, once its turn has come and gone. */
  apply = (change: PlanChange, effects: PlanEffects): Promise<boolean> =>
    new Promise<boolean>((done) => {
      if (this.stopped) {
        done(false);
        return;
      }
      this.queue.push({ ...change, effects, done });
      if (this.draining) this.update({ waiting: this.queue.length });
      else this.draining = this.drain();
    });

  /** Resolves once every queued change has been applied. */
  settled = async (): Promise<void> => {
    while (this.draining) await this.draining;
  };

  private async drain(): Promise<void> {
    let latest = this.state.plan ?? null;
    for (let next = this.queue.shift(); next; next = this.queue.shift()) {
      this.update({ running: next, waiting: this.queue.length });
      let stored = true;
      try {
        await next.run(latest);
      } catch (failure) {
        stored = false;
        if (!this.stopped) next.effects.failed(failure);
      }
      if (!this.stopped) {
        latest = await this.load().catch(() => latest);
        if (stored) next.effects.bumpModel();
      }
      next.done(stored);
    }
    // Cleared here, not after: a change queued by a caller told just now starts a new run.
    this.draining = null;
    this.update({ running: null, waiting: 0 });
  }

  /** Its assignment is gone (or the student signed out): the change that runs finishes
   * unheard, the queued ones are dropped, and none is taken any more. */
  stop(): void {
    this.stopped = true;
    for (const dropped of this.queue.splice(0)) dropped.done(false);
  }

  /** A milestone deleted on screen: hidden at once and offered back. */
  hide(milestone: Milestone): void {
    this.update({ hidden: [...this.state.hidden, milestone.id], undoable: milestone });
  }

  /** A hidden milestone shows again; its offer goes with it. */
  unhide(id: number): void {
    const { hidden, undoable } = this.state;
    this.update({ hidden: hidden.filter((entry) => entry !== id), undoable: undoable?.id === id ? null : undoable });
  }

  /** The deletion is no longer offered back. */
  dropOffer(milestone: Milestone): void {
    if (this.state.undoable === milestone) this.update({ undoable: null });
  }
}

let current = new Map<number, AssignmentPlanChanges>();
forgetWith("planChanges", (gone) => {
  for (const [assignmentId, changes] of current) {
    if (gone === null || changes.courseId === gone.courseId || gone.assignmentIds.includes(assignmentId)) {
      changes.stop();
      current.delete(assignmentId);
    }
  }
});

/** The plan changes of one assignment of a course in this run; `read` is used once, when they are first asked for. */
export function planChangesOf(courseId: number, assignmentId: number, read: PlanReader): AssignmentPlanChanges {
  let changes = current.get(assignmentId);
  if (!changes) {
    changes = new AssignmentPlanChanges(courseId, assignmentId, read);
    current.set(assignmentId, changes);
  }
  return changes;
}

/** Starts afresh with no plan changes held (between tests). */
export function forgetPlanChanges(): void {
  current = new Map();
}
