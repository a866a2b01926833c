// Buttons, chips, pills and the segmented control.
import { forwardRef, type ButtonHTMLAttributes, type HTMLAttributes, type ReactNode } from "react";
import type { IconName } from "../art/icons";
import { passFocus, type Successor } from "./focus_pass";
import { useHeldDisabled } from "./held";
import { Icon } from "./Icon";

const classes = (...names: Array<string | false | null | undefined>) => names.filter(Boolean).join(" ");

/**
 * A button of any look, disabled the focus-keeping way: while it holds the focus a disabled
 * button is only aria-disabled and refuses its presses (`useHeldDisabled`), so the focus stays.
 */
export const ButtonBase = forwardRef<HTMLButtonElement, ButtonHTMLAttributes<HTMLButtonElement>>(function ButtonBase(
  { disabled, type = "button", onClick, onFocus, onBlur, ...rest },
  ref,
) {
  const held = useHeldDisabled(disabled, { onFocus, onBlur });
  return (
    <button
      ref={ref}
      type={type}
      {...rest}
      {...held.props}
      onClick={(event) => {
        if (held.refused) {
          event.preventDefault();
          return;
        }
        onClick?.(event);
      }}
    />
  );
});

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
  onFocus,
  onBlur,
  ...rest
}: ButtonProps) {
  // A disabled button holding the focus would drop it to the page; a waiting or disabled one
  // that has the focus only refuses presses.
  const held = useHeldDisabled(disabled, { onFocus, onBlur });
  return (
    <button
      type={type}
      className={classes("btn", variant, className)}
      {...rest}
      {...held.props}
      aria-disabled={loading || held.props["aria-disabled"]}
      aria-busy={loading || undefined}
      onClick={(event) => {
        if (loading || held.refused) {
          event.preventDefault();
          return;
        }
        if (focusNext) passFocus(focusNext, event.currentTarget);
        onClick?.(event);
      }}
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

export function Chip({ icon, selected = false, className, disabled, children, ...rest }: ChipProps) {
  return (
    <ButtonBase
      className={classes("chip", selected && "is-selected", disabled && "is-disabled", className)}
      aria-pressed={selected}
      disabled={disabled}
      {...rest}
    >
      {icon && <Icon name={icon} />}
      {children}
    </ButtonBase>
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
