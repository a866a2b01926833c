import { Icon, type IconName } from "../../ui";
import { StoryPanels } from "./StoryPanels";

const promises: Array<[IconName, string]> = [
  ["lock", "I read your files but never change them"],
  ["bulb", "I teach; I don’t do the work"],
  ["home", "Your files stay on this computer. Lessons send only the text they need, and it isn’t kept"],
];

export function WelcomeStep() {
  return (
    <>
      <h1 className="board-display">Hi, I’m your ardel.</h1>
      <p className="lead">
        I help you finish your real coursework by teaching you, not by doing it for you. Here’s how it goes:
      </p>
      <StoryPanels />
      <ul className="promises">
        {promises.map(([icon, text]) => (
          <li key={icon}>
            <Icon name={icon} />
            {text}
          </li>
        ))}
      </ul>
    </>
  );
}
