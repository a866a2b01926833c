import { defaultDoodles } from "../../api";
import { setPrefs, usePrefs } from "../../state";
import { Block, DoodleThumbs } from "../../ui";
import { ChoiceRow, SwitchRow } from "./ChoiceRow";

export function BoardSection() {
  const { doodles, smudges } = usePrefs();
  return (
    <Block>
      <div className="choices" role="radiogroup" aria-label="Board doodles">
        <ChoiceRow
          title="Plain board"
          caption="No doodles."
          checked={doodles === "off"}
          onChoose={() => setPrefs({ doodles: "off" })}
        />
        <ChoiceRow
          title="Simple doodles"
          caption="Pencils, lightbulbs, stars, coffee."
          checked={doodles === "simple"}
          onChoose={() => setPrefs({ doodles: "simple" })}
        >
          <DoodleThumbs ids={defaultDoodles} />
        </ChoiceRow>
        <ChoiceRow
          title="Match my course"
          caption="I pick doodles that fit each class’s topics, once."
          checked={doodles === "course"}
          onChoose={() => setPrefs({ doodles: "course" })}
        />
      </div>
      <SwitchRow
        title="Chalk smudges"
        caption="Faint eraser marks on the board."
        on={smudges}
        onChange={(on) => setPrefs({ smudges: on })}
      />
    </Block>
  );
}
