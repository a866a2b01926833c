import { Block } from "../../ui";
import { ChalkTick } from "./ChalkTick";

/** The board's card for a milestone just finished. */
export function MilestoneDoneCard({ done, next }: { done: string; next: string | null }) {
  return (
    <Block className="milestone-done">
      <ChalkTick width={60} height={40} stroke={4} />
      <div>
        <p className="kicker">Milestone done</p>
        <p className="heading">{done}</p>
        <p className="caption">{next !== null ? `Next: ${next}` : "That was the last one."}</p>
      </div>
    </Block>
  );
}
