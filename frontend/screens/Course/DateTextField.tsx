// A date or time field that reads what the student writes the app's way and says, under
// the field, why a text is not a date or time it can keep.
import { useState } from "react";
import { TextField } from "../../ui";
import { readDate, readTime, tidyDate, tidyTime } from "./date_text";

const kinds = {
  date: { read: readDate, tidy: tidyDate, example: "e.g. 18 Dec 2026" },
  time: { read: readTime, tidy: tidyTime, example: "e.g. 5:00 pm" },
} as const;

export function DateTextField({
  id,
  kind,
  value,
  onChange,
  checked = false,
  onCard,
}: {
  id: string;
  kind: keyof typeof kinds;
  value: string;
  onChange: (value: string) => void;
  /** A save was tried: say what is wrong even before the field was left. */
  checked?: boolean;
  onCard?: boolean;
}) {
  const [left, setLeft] = useState(false);
  const { read, tidy, example } = kinds[kind];
  const problem = read(value).problem ?? null;
  return (
    <TextField
      id={id}
      value={value}
      placeholder={example}
      autoComplete="off"
      onCard={onCard}
      error={left || checked ? problem : null}
      onChange={(event) => onChange(event.target.value)}
      onBlur={() => {
        setLeft(true);
        const tidied = tidy(value);
        if (tidied !== value) onChange(tidied);
      }}
    />
  );
}
