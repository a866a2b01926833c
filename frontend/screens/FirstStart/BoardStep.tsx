import { defaultDoodles } from "../../api";
import { setPrefs, usePrefs, type Prefs } from "../../state";
import { DoodleThumbs } from "../../ui";
import { PickCard } from "./PickCard";

const courseSample = ["nodes", "integral", "flask", "brain", "scales", "chart"];

const looks: Array<[Prefs["doodles"], string, string, readonly string[] | null]> = [
  ["off", "Plain board", "Just the green.", null],
  ["simple", "Simple", "Pencils, lightbulbs, stars, coffee.", defaultDoodles],
  ["course", "Match my course", "When you add a class, I pick doodles that fit its topics, once.", courseSample],
];

export function BoardStep() {
  const { doodles } = usePrefs();
  return (
    <>
      <h1 className="board-display">How should your board look?</h1>
      <p className="lead">
        Faint chalk doodles around the edges. Never behind your work. Pick one and watch the board change.
      </p>
      <div className="pick-grid three">
        {looks.map(([look, title, text, thumbs]) => (
          <PickCard key={look} title={title} selected={doodles === look} onPick={() => setPrefs({ doodles: look })}>
            <span className="body">{text}</span>
            {thumbs && <DoodleThumbs ids={thumbs} />}
          </PickCard>
        ))}
      </div>
    </>
  );
}
