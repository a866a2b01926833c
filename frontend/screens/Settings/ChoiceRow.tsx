import { useId, type ReactNode } from "react";

export interface ChoiceRowProps {
  title: string;
  caption?: ReactNode;
  checked: boolean;
  onChoose: () => void;
  /** A checkbox of a multiple choice instead of a radio button. */
  multiple?: boolean;
  children?: ReactNode;
}

/** One choice of a radio group (or of a multiple choice): a mark, a bold title and a caption. */
export function ChoiceRow({ title, caption, checked, onChoose, multiple = false, children }: ChoiceRowProps) {
  return (
    <button
      type="button"
      role={multiple ? "checkbox" : "radio"}
      aria-checked={checked}
      className={checked ? "choice-row is-selected" : "choice-row"}
      onClick={onChoose}
    >
      <span className={multiple ? "radio box" : "radio"} aria-hidden="true" />
      <span className="choice-text">
        <span className="choice-title">{title}</span>
        {caption && <span className="caption">{caption}</span>}
        {children}
      </span>
    </button>
  );
}

/** A labelled switch: a title, a caption and the switch itself. */
export function SwitchRow({
  title,
  caption,
  on,
  onChange,
}: {
  title: string;
  caption: string;
  on: boolean;
  onChange: (on: boolean) => void;
}) {
  const id = useId();
  return (
    <div className="switch-row">
      <span className="choice-text">
        <label className="choice-title" htmlFor={id}>
          {title}
        </label>
        <span className="caption" id={`${id}-caption`}>
          {caption}
        </span>
      </span>
      <input
        id={id}
        type="checkbox"
        role="switch"
        aria-describedby={`${id}-caption`}
        checked={on}
        onChange={(event) => onChange(event.target.checked)}
      />
    </div>
  );
}
