// "Your part": what the setup worked out the student's share of the assignment is. The share
// itself stands under the heading as its lead line, so the heading is not said twice.
import { Block, Button } from "../../ui";

const FACTS: ReadonlyArray<readonly [string, string]> = [
  ["option", "Doing"],
  ["stack", "Built with"],
  ["alreadyDone", "Already done"],
  ["time", "Time"],
];

const textOf = (value: unknown) => (typeof value === "string" ? value.trim() : "");

export function ScopeBlock({ scope, onChange }: { scope: Record<string, unknown>; onChange: () => void }) {
  const facts = FACTS.filter(([key]) => textOf(scope[key]) !== "");
  const outOfScope = Array.isArray(scope.outOfScope)
    ? scope.outOfScope.filter((entry) => typeof entry === "string")
    : [];
  return (
    <Block
      kicker="Your part"
      aside={
        <Button variant="quiet" icon="pen" onClick={onChange}>
          Change
        </Button>
      }
    >
      {textOf(scope.summary) && <p className="board-note">{textOf(scope.summary)}</p>}
      {textOf(scope.part) && <p className="body scope-part">{textOf(scope.part)}</p>}
      {facts.length > 0 && (
        <dl className="scope-facts">
          {facts.map(([key, label]) => (
            <div key={key}>
              <dt>{label}</dt>
              <dd>{textOf(scope[key])}</dd>
            </div>
          ))}
        </dl>
      )}
      {outOfScope.length > 0 && <p className="caption">Not yours: {outOfScope.join(" · ")}</p>}
    </Block>
  );
}
