import { Chip, Icon } from "../../ui";

/** The tray under the lesson: asking arrives with the director; another mini-lesson is one press away. */
export function LessonTray({ onMake }: { onMake: () => void }) {
  return (
    <div className="tray lesson-tray">
      <label className="field is-disabled ask-field">
        <Icon name="chat" />
        <input disabled aria-label="Ask me things" placeholder="Asking me things arrives with the director" />
        <span className="kbd" aria-hidden="true">
          Ctrl K
        </span>
      </label>
      <div className="tray-chips">
        <Chip icon="plus" onClick={onMake}>
          Another mini-lesson
        </Chip>
        <Chip icon="bulb" disabled>
          Hint
        </Chip>
      </div>
    </div>
  );
}
