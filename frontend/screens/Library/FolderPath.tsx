import { Fragment } from "react";

/** A folder path that may break only after a separator (and at its spaces), never inside a name.
 * The break points are `<wbr>`, so the text and the accessible name stay the path itself. */
export function FolderPath({ path }: { path: string }) {
  const parts = path.split(/(?<=[/\\])/);
  return (
    <b className="folder-path">
      {parts.map((part, index) => (
        <Fragment key={index}>
          {part}
          {index < parts.length - 1 && <wbr />}
        </Fragment>
      ))}
    </b>
  );
}
