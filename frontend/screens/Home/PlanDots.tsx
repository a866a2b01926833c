import type { Milestone } from "../../api";

function dotState(milestone: Milestone, now: Milestone | null): "now" | "done" | "skipped" | null {
  if (milestone.status === "done") return "done";
  if (milestone.status === "skipped") return "skipped";
  return milestone === now ? "now" : null;
}

/** One dot per milestone in plan order; each names its step on hover or focus. */
export function PlanDots({ milestones, now }: { milestones: readonly Milestone[]; now: Milestone | null }) {
  const done = milestones.filter((milestone) => milestone.status === "done").length;
  return (
    <ol className="plan-dots" aria-label={`Plan: ${done} of ${milestones.length} done`} data-tip="dots">
      {milestones.map((milestone) => {
        const state = dotState(milestone, now);
        return (
          <li
            key={milestone.id}
            className={state ?? undefined}
            // Focusable so the step's name shows (and is read) from the keyboard too.
            // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex
            tabIndex={0}
            aria-label={state ? `${milestone.title} (${state})` : milestone.title}
          >
            <span className="dot-label" aria-hidden="true">
              {milestone.title}
            </span>
          </li>
        );
      })}
    </ol>
  );
}
