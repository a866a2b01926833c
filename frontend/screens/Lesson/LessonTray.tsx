import { Chip, Icon } from "../../ui";

/** The tray under the lesson: asking arrives with the director; another mini-lesson is one press away. */
export function LessonTray({ onMake }: { onMake: () => void }) {
  return (
    <div className="tray lesson-tray">
      <div className="field tray-ask">
        <Icon name="chat" />
        <span>Asking me things arrives with the director</span>
        <kbd className="kbd">Ctrl K</kbd>
      </div>
      <Chip icon="plus" onClick={onMake}>
        Another mini-lesson
      </Chip>
      <Chip icon="bulb" disabled>
        Hint
      </Chip>
    </div>
  );
}
