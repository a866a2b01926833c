import { ExpressionError, unexpected } from "./errors";
import { functionNames } from "./tree";

export type Token =
  | { kind: "number"; value: number; text: string }
  | { kind: "name"; name: string; free: boolean; text: string }
  | { kind: "op"; op: Operator; text: string };
export type Operator = "+" | "-" | "*" | "/" | "^" | "(" | ")" | "|" | "!";

export interface TokenOptions {
  ans?: boolean;
  /** Names the caller allows as variables, or "any" for every single letter. */
  vars?: readonly string[] | "any";
}

const operators = new Set<string>(["+", "-", "*", "/", "^", "(", ")", "|", "!"]);
const numberPattern = /(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/y;
const letter = /^\p{L}$/u;

const typed: Record<string, string> = { π: "pi", "√": "sqrt", "·": "*", "×": "*", "÷": "/", "−": "-" };

interface KnownName {
  lower: string[];
  /** The lower-case letters joined, for the quick comparison of plain ASCII runs. */
  key: string;
  name: string;
}

const longestFirst = (names: string[]): KnownName[] =>
  names
    .map((name) => ({ name, lower: Array.from(name.toLowerCase()), key: name.toLowerCase() }))
    .sort((a, b) => b.lower.length - a.lower.length);
const builtIn = [...functionNames, "pi", "e", "x"];
const withoutVars = [longestFirst(builtIn), longestFirst([...builtIn, "ans"])];

function knownNames(options: TokenOptions): KnownName[] {
  const ans = options.ans ? ["ans"] : [];
  const vars: readonly string[] = options.vars === undefined || options.vars === "any" ? [] : options.vars;
  if (vars.length === 0) return withoutVars[ans.length];
  // An empty name would match everywhere without moving on.
  return longestFirst([...builtIn, ...ans, ...vars.filter((name) => name !== "")]);
}

/** Cuts a run of letters into known names (longest first), free letters where allowed. */
function cutRun(run: string[], known: KnownName[], anyLetter: boolean, out: Token[]): void {
  const lower = run.map((c) => c.toLowerCase());
  const joined = lower.join("");
  // A run whose letters are one code unit each (always so in ASCII) compares as a string.
  const plain = joined.length === run.length;
  let at = 0;
  while (at < run.length) {
    const fit = plain
      ? known.find((k) => joined.startsWith(k.key, at))
      : known.find((k) => k.lower.every((c, i) => lower[at + i] === c));
    if (fit) {
      const text = run.slice(at, at + fit.lower.length).join("");
      out.push({ kind: "name", name: fit.name, free: false, text });
      at += fit.lower.length;
    } else if (anyLetter) {
      out.push({ kind: "name", name: run[at], free: true, text: run[at] });
      at += 1;
    } else {
      throw new ExpressionError(`Unknown name "${run.slice(at).join("")}"`);
    }
  }
}

const isAsciiLetter = (code: number) => (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
const isDigitOrPoint = (code: number) => (code >= 48 && code <= 57) || code === 46;

/** The tokens of a line of the maths language. */
export function tokenize(source: string, options: TokenOptions = {}): Token[] {
  const text = /[^\x20-\x7e]/.test(source) ? Array.from(source, (c) => typed[c] ?? c).join("") : source;
  const known = knownNames(options);
  const tokens: Token[] = [];
  const isLetterAt = (i: number) => {
    const code = text.charCodeAt(i);
    return isAsciiLetter(code) || (code > 127 && letter.test(String.fromCodePoint(text.codePointAt(i)!)));
  };
  let at = 0;
  while (at < text.length) {
    const code = text.charCodeAt(at);
    if (code === 32) {
      at += 1;
    } else if (isDigitOrPoint(code)) {
      numberPattern.lastIndex = at;
      const match = numberPattern.exec(text);
      if (!match) throw unexpected(text[at]);
      tokens.push({ kind: "number", value: Number(match[0]), text: match[0] });
      at += match[0].length;
    } else if (isLetterAt(at)) {
      const run: string[] = [];
      while (at < text.length && isLetterAt(at)) {
        const c = String.fromCodePoint(text.codePointAt(at)!);
        run.push(c);
        at += c.length;
      }
      cutRun(run, known, options.vars === "any", tokens);
    } else {
      const c = String.fromCodePoint(text.codePointAt(at)!);
      if (!operators.has(c)) throw unexpected(c);
      tokens.push({ kind: "op", op: c as Operator, text: c });
      at += 1;
    }
  }
  return tokens;
}
