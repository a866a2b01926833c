// A name shortened to its room without losing the part that tells it from its neighbours:
// "Problem Set 12: proportionality" keeps "12: proportionality" and gives up "Problem Set"
// first; a name without a number keeps its last words.

/** The part that may give way first, and the part that is kept as long as there is room. */
export function nameParts(name: string): [string, string] {
  const number = /\d/.exec(name);
  if (number && number.index > 0) return [name.slice(0, number.index), name.slice(number.index)];
  if (number) return ["", name];
  const words = name.trimEnd().split(/(?<=\s)/);
  let tail = "";
  while (words.length > 1) {
    const last = words[words.length - 1];
    if (tail.length + last.length > 16) break;
    tail = last + tail;
    words.pop();
  }
  return tail === "" ? ["", name] : [words.join(""), tail];
}

/** The name with its full text as the tooltip; the script reads it whole. */
export function CutName({ name, className }: { name: string; className?: string }) {
  const [head, tail] = nameParts(name);
  return (
    <span className={className ? `cut-name ${className}` : "cut-name"} title={name}>
      {head && <span className="cut-head">{head}</span>}
      <span className="cut-tail">{tail}</span>
    </span>
  );
}
