// Text and select fields.
import { useId, type InputHTMLAttributes, type ReactNode } from "react";
import type { IconName } from "../art/icons";
import { classes } from "./controls";
import { useHeldDisabled } from "./held";
import { Icon } from "./Icon";

export interface TextFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  icon?: IconName;
  error?: string | null;
  onCard?: boolean;
}

export function TextField({
  icon,
  error,
  onCard = false,
  className,
  disabled,
  readOnly,
  onFocus,
  onBlur,
  ...input
}: TextFieldProps) {
  const messageId = useId();
  // Disabled while it has the focus, the field is read-only until the focus leaves it.
  const held = useHeldDisabled(disabled, { onFocus, onBlur });
  return (
    <div className={classes("field-wrap", className)}>
      <label className={classes("field", onCard && "on-card", error && "is-error", disabled && "is-disabled")}>
        {icon && <Icon name={icon} />}
        <input
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? messageId : undefined}
          {...input}
          {...held.props}
          readOnly={readOnly || held.refused || undefined}
        />
      </label>
      {error && (
        <p className="field-msg" id={messageId}>
          <Icon name="x" />
          {error}
        </p>
      )}
    </div>
  );
}

export interface SelectFieldProps<T extends string> {
  value: T;
  onChange: (value: T) => void;
  options: ReadonlyArray<readonly [T, ReactNode]>;
  onCard?: boolean;
  disabled?: boolean;
  "aria-label"?: string;
  "aria-labelledby"?: string;
  id?: string;
}

export function SelectField<T extends string>({
  value,
  onChange,
  options,
  onCard = false,
  disabled,
  ...rest
}: SelectFieldProps<T>) {
  const held = useHeldDisabled<HTMLSelectElement>(disabled);
  return (
    <label className={classes("field", "select", onCard && "on-card", disabled && "is-disabled")}>
      <select
        value={value}
        {...rest}
        {...held.props}
        onChange={(event) => {
          if (!held.refused) onChange(event.target.value as T);
        }}
      >
        {options.map(([option, label]) => (
          <option key={option} value={option}>
            {label}
          </option>
        ))}
      </select>
      <Icon name="down" />
    </label>
  );
}
