// Buttons, chips, pills and the segmented control.
import type { ButtonHTMLAttributes, HTMLAttributes, ReactNode } from "react";
import type { IconName } from "../art/icons";
import { passFocus, type Successor } from "./focus_pass";
import { Icon } from "./Icon";

const classes = (...names: Array<string | false | null | undefined>) => names.filter(Boolean).join(" ");

export type ButtonVariant = "primary" | "secondary" | "quiet" | "icon-only";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  icon?: IconName;
  /** The button waits for its work: it cannot be pressed, and it keeps the focus meanwhile. */
  loading?: boolean;
  /** What takes the focus once the work this button starts is done, and the button waits no
   * more or has gone (`passFocus`); with nothing drawn there, a button still shown keeps it. */
  focusNext?: Successor;
}

export function Button({
  variant = "secondary",
  icon,
  loading = false,
  focusNext,
  className,
  disabled,
  children,
  type = "button",
  onClick,
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      className={classes("btn", variant, className)}
      // A disabled button would drop the focus to the page; a waiting one only refuses presses.
      disabled={disabled}
      aria-disabled={loading || undefined}
      aria-busy={loading || undefined}
      onClick={(event) => {
        if (loading) {
          event.preventDefault();
          return;
        }
        if (focusNext) passFocus(focusNext, event.currentTarget);
        onClick?.(event);
      }}
      {...rest}
    >
      {loading ? (
        <span className="chalk-dots" aria-hidden="true">
          <i />
          <i />
          <i />
        </span>
      ) : (
        icon && <Icon name={icon} size={variant === "primary" ? "md" : "sm"} />
      )}
      {children}
    </button>
  );
}

export interface ChipProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  icon?: IconName;
  selected?: boolean;
}

export function Chip({ icon, selected = false, className, disabled, children, type = "button", ...rest }: ChipProps) {
  return (
    <button
      type={type}
      className={classes("chip", selected && "is-selected", disabled && "is-disabled", className)}
      aria-pressed={selected}
      disabled={disabled}
      {...rest}
    >
      {icon && <Icon name={icon} />}
      {children}
    </button>
  );
}

export interface ChoiceCardProps {
  selected: boolean;
  onPick: () => void;
  className?: string;
  children: ReactNode;
}

/** A card picked among others: pressed, and marked with a tick, while its choice holds. */
export function ChoiceCard({ selected, onPick, className, children }: ChoiceCardProps) {
  return (
    <button
      type="button"
      className={classes("choice-card", className, selected && "is-selected")}
      aria-pressed={selected}
      onClick={onPick}
    >
      {children}
      {selected && (
        <span className="choice-mark" aria-hidden="true">
          <Icon name="check" />
        </span>
      )}
    </button>
  );
}

export interface PillProps extends Omit<HTMLAttributes<HTMLElement>, "onClick"> {
  tone?: "due" | "ok";
  icon?: IconName;
  onClick?: () => void;
}

/** A small label; a button when it has an action. */
export function Pill({ tone, icon, onClick, className, children, ...rest }: PillProps) {
  const name = classes("pill", tone, className);
  const content = (
    <>
      {icon && <Icon name={icon} />}
      {children}
    </>
  );
  if (onClick) {
    return (
      <button type="button" className={name} onClick={onClick} {...rest}>
        {content}
      </button>
    );
  }
  return (
    <span className={name} {...rest}>
      {content}
    </span>
  );
}

export interface SegmentedControlProps<T extends string> {
  value: T;
  options: ReadonlyArray<readonly [T, ReactNode]>;
  onChange: (value: T) => void;
  /** The name of the group, for assistive technology. */
  label?: string;
}

export function SegmentedControl<T extends string>({ value, options, onChange, label }: SegmentedControlProps<T>) {
  return (
    <div className="seg" role="group" aria-label={label}>
      {options.map(([option, text]) => (
        <button
          key={option}
          type="button"
          className={option === value ? "on" : undefined}
          aria-pressed={option === value}
          onClick={() => onChange(option)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export { classes };
