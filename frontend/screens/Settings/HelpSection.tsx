import { setPrefs, useApp } from "../../state";
import { Block, Button } from "../../ui";

const shortcuts: Array<[string, string]> = [
  ["← →", "Flip between assignments on Home"],
  ["Esc", "Go back, or close what’s open"],
  ["Alt ←", "Go back"],
  ["Ctrl F", "Search settings"],
  ["Enter", "Send what you typed to the ardel (Shift+Enter for a new line)"],
];

export function HelpSection() {
  const { toast } = useApp();
  const showTipsAgain = () => {
    setPrefs({ tipsSeen: [] });
    toast("Tips will show again as you open each screen");
  };
  return (
    <>
      <Block kicker="Tips">
        <div className="row-actions">
          <Button onClick={showTipsAgain}>Show tips again</Button>
        </div>
        <p className="caption">The first time you open a screen, I circle one thing at a time and say what it does.</p>
      </Block>
      <Block kicker="Keyboard shortcuts">
        <dl className="keys">
          {shortcuts.map(([keys, meaning]) => (
            <div key={keys}>
              <dt>
                <kbd className="kbd">{keys}</kbd>
              </dt>
              <dd>{meaning}</dd>
            </div>
          ))}
        </dl>
      </Block>
    </>
  );
}
