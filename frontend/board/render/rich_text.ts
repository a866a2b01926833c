// The small markup of board text: maths between dollar signs, bold, italic and code marks,
// paragraphs and lists separated by blank lines.

export type MathPart = { kind: "text" | "math" | "display"; value: string };

/** Text cut into plain parts and maths ($…$ inline, $$…$$ display); \$ is a plain dollar. */
export function splitMath(text: string): MathPart[] {
  const parts: MathPart[] = [];
  let plain = "";
  let at = 0;
  while (at < text.length) {
    const c = text[at];
    if (c === "\\" && text[at + 1] === "$") {
      plain += "$";
      at += 2;
      continue;
    }
    if (c === "$") {
      const delimiter = text[at + 1] === "$" ? "$$" : "$";
      const close = text.indexOf(delimiter, at + delimiter.length);
      if (close >= 0) {
        if (plain) parts.push({ kind: "text", value: plain });
        plain = "";
        parts.push({
          kind: delimiter === "$$" ? "display" : "math",
          value: text.slice(at + delimiter.length, close).trim(),
        });
        at = close + delimiter.length;
        continue;
      }
    }
    plain += c;
    at += 1;
  }
  if (plain) parts.push({ kind: "text", value: plain });
  return parts;
}

export type Mark = { kind: "plain" | "bold" | "italic" | "code"; value: string };

const marks = /\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*|`([^`]+)`/g;

/** Bold (**…**), italic (*…*, not opened by a star before a space) and code (`…`) in plain text. */
export function inlineMarks(text: string): Mark[] {
  const out: Mark[] = [];
  let last = 0;
  for (const match of text.matchAll(marks)) {
    const start = match.index ?? 0;
    if (start > last) out.push({ kind: "plain", value: text.slice(last, start) });
    if (match[1] !== undefined) out.push({ kind: "bold", value: match[1] });
    else if (match[2] !== undefined) out.push({ kind: "italic", value: match[2] });
    else out.push({ kind: "code", value: match[3] });
    last = start + match[0].length;
  }
  if (last < text.length) out.push({ kind: "plain", value: text.slice(last) });
  return out;
}

export type RichBlock =
  | { kind: "paragraph"; text: string }
  | { kind: "bullets" | "numbers"; items: string[] }
  | { kind: "formula"; latex: string };

const bullet = /^\s*[-*]\s+/;
const numbered = /^\s*\d+[.)]\s+/;

/** The blocks of rich text: lists, formulas standing alone, and paragraphs. */
export function richBlocks(text: string): RichBlock[] {
  return text
    .split(/\n\s*\n/)
    .map((block) => block.trim())
    .filter((block) => block !== "")
    .map((block): RichBlock => {
      const lines = block.split("\n");
      for (const [marker, kind] of [
        [bullet, "bullets"],
        [numbered, "numbers"],
      ] as const) {
        if (lines.every((line) => marker.test(line))) {
          return { kind, items: lines.map((line) => line.replace(marker, "").trim()) };
        }
      }
      const parts = splitMath(block);
      if (parts.length === 1 && parts[0].kind === "display") return { kind: "formula", latex: parts[0].value };
      return { kind: "paragraph", text: block.replace(/\n/g, " ") };
    });
}
