// Plain maths typing turned into LaTeX for the typesetter. Never fails: what has no place
// is passed through as text.

const greek = [
  "pi",
  "theta",
  "alpha",
  "beta",
  "gamma",
  "delta",
  "lambda",
  "mu",
  "sigma",
  "phi",
  "omega",
  "epsilon",
  "rho",
  "tau",
  "Delta",
  "Sigma",
  "Omega",
];
const functionWords = [
  "sin",
  "cos",
  "tan",
  "sec",
  "csc",
  "cot",
  "arcsin",
  "arccos",
  "arctan",
  "sinh",
  "cosh",
  "tanh",
  "ln",
  "log",
  "exp",
  "lim",
  "max",
  "min",
];

/** Words that may start a longer word: Greek letters, infinity and the big operators. */
const prefixForms = new Map<string, string>([
  ...greek.map((word): [string, string] => [word, `\\${word}`]),
  ["inf", "\\infty"],
  ["infinity", "\\infty"],
  ["int", "\\int"],
  ["sum", "\\sum"],
  ["prod", "\\prod"],
]);
const functionForms = new Map<string, string>([
  ...functionWords.map((word): [string, string] => [word, `\\${word}`]),
  ["asin", "\\arcsin"],
  ["acos", "\\arccos"],
  ["atan", "\\arctan"],
]);
const prefixesLongestFirst = [...prefixForms.keys()].sort((a, b) => b.length - a.length);

const tableForm = (word: string) => prefixForms.get(word) ?? functionForms.get(word);

/**
 * A word's LaTeX. A word that starts with a Greek letter (or infinity, int, sum, prod) is
 * split only when what follows is itself a table word or at most two letters: pix is \pi x,
 * alphabeta \alpha \beta, while integral, pivot and summary stay whole words.
 */
function wordForm(word: string): string {
  const form = tableForm(word);
  if (form) return form;
  for (const name of prefixesLongestFirst) {
    if (word.length <= name.length || !word.startsWith(name)) continue;
    const rest = word.slice(name.length);
    const restForm = tableForm(rest) ?? (rest.length <= 2 ? rest : undefined);
    if (restForm) return `${prefixForms.get(name)} ${restForm}`;
  }
  return word.length >= 3 ? `\\text{ ${word} }` : word;
}

const multiOperators: [string, string][] = [
  ["<=>", "\\iff"],
  ["=>", "\\Rightarrow"],
  ["<=", "\\le"],
  [">=", "\\ge"],
  ["!=", "\\ne"],
  ["+-", "\\pm"],
  ["->", "\\to"],
  ["~=", "\\approx"],
];

const singleCharacters: Record<string, string> = {
  π: "\\pi",
  θ: "\\theta",
  α: "\\alpha",
  β: "\\beta",
  λ: "\\lambda",
  μ: "\\mu",
  σ: "\\sigma",
  Δ: "\\Delta",
  φ: "\\phi",
  ω: "\\omega",
  "∞": "\\infty",
  "∫": "\\int",
  "∑": "\\sum",
  "±": "\\pm",
  "×": "\\times",
  "÷": "\\div",
  "·": "\\cdot",
  "−": "-",
  "≤": "\\le",
  "≥": "\\ge",
  "≠": "\\ne",
  "≈": "\\approx",
  "→": "\\to",
  "°": "^{\\circ}",
  "%": "\\%",
  "&": "\\&",
  "#": "\\#",
  $: "\\$",
  "{": "\\{",
  "}": "\\}",
  "~": "\\sim",
  "\\": "\\backslash",
  "*": "\\cdot",
};

type TexToken =
  | { kind: "number" | "word"; text: string }
  | { kind: "open"; text: "(" | "[" }
  | { kind: "close"; text: ")" | "]" }
  | { kind: "op"; text: string };

const numberPattern = /\d+(?:\.\d*)?|\.\d+/y;
const wordPattern = /[A-Za-z]+/y;
const space = /\s/;

function texTokens(line: string): TexToken[] {
  const tokens: TexToken[] = [];
  let at = 0;
  const sticky = (pattern: RegExp) => {
    pattern.lastIndex = at;
    return pattern.exec(line)?.[0];
  };
  while (at < line.length) {
    const c = String.fromCodePoint(line.codePointAt(at)!);
    if (space.test(c)) {
      at += c.length;
      continue;
    }
    const multi = multiOperators.find(([typed]) => line.startsWith(typed, at));
    const number = multi ? undefined : sticky(numberPattern);
    const word = multi || number ? undefined : sticky(wordPattern);
    if (multi) {
      tokens.push({ kind: "op", text: multi[1] });
      at += multi[0].length;
    } else if (number) {
      tokens.push({ kind: "number", text: number });
      at += number.length;
    } else if (word) {
      tokens.push({ kind: "word", text: word });
      at += word.length;
    } else {
      if (c === "(" || c === "[") tokens.push({ kind: "open", text: c });
      else if (c === ")" || c === "]") tokens.push({ kind: "close", text: c });
      else if (c === "√") tokens.push({ kind: "word", text: "sqrt" });
      else tokens.push({ kind: "op", text: singleCharacters[c] ?? c });
      at += c.length;
    }
  }
  return tokens;
}

interface Item {
  tex: string;
  /** The same as tex, except for a bracketed group: its inside without the brackets. */
  bare: string;
  operand: boolean;
}

const item = (tex: string, operand: boolean): Item => ({ tex, bare: tex, operand });
const isSign = (token: TexToken | undefined) => token?.kind === "op" && (token.text === "-" || token.text === "+");

/** Deeper nesting than this is passed through as text, so no line can exhaust the stack. */
const maxNesting = 200;

class TexReader {
  private at = 0;
  private nesting = 0;
  constructor(private readonly tokens: TexToken[]) {}

  line(): string {
    return this.sequence(false)
      .map((i) => i.tex)
      .join(" ");
  }

  private peek(): TexToken | undefined {
    return this.tokens[this.at];
  }

  private sequence(inGroup: boolean): Item[] {
    const items: Item[] = [];
    for (let token = this.peek(); token; token = this.peek()) {
      if (token.kind === "close") {
        if (inGroup) break;
        this.at += 1;
        items.push(item(token.text, false));
        continue;
      }
      const last = items[items.length - 1];
      if (token.kind === "op" && token.text === "/") {
        this.at += 1;
        const right = this.operand();
        if (last?.operand && right) {
          items[items.length - 1] = item(`\\frac{${last.bare}}{${right.bare}}`, true);
        } else {
          items.push(item("/", false));
          if (right) items.push(right);
        }
        continue;
      }
      if (last?.operand && isSign(token)) {
        this.at += 1;
        items.push(item(token.text, false));
        continue;
      }
      const operand = this.operand();
      if (operand) {
        items.push(operand);
      } else {
        this.at += 1;
        items.push(item(token.text, false));
      }
    }
    return items;
  }

  private group(open: "(" | "["): Item {
    const inside = this.sequence(true)
      .map((i) => i.tex)
      .join(" ");
    if (this.peek()?.kind === "close") this.at += 1;
    const [left, right] = open === "(" ? ["\\left(", "\\right)"] : ["\\left[", "\\right]"];
    return { tex: `${left}${inside}${right}`, bare: inside, operand: true };
  }

  /** An operand with its exponents, subscripts and factorials, or undefined (nothing consumed). */
  private operand(): Item | undefined {
    if (this.nesting >= maxNesting) return undefined;
    this.nesting += 1;
    try {
      return this.scripted();
    } finally {
      this.nesting -= 1;
    }
  }

  private scripted(): Item | undefined {
    let base = this.atom();
    if (!base) return undefined;
    for (;;) {
      const token = this.peek();
      if (token?.kind !== "op") return base;
      if (token.text === "!") {
        this.at += 1;
        base = item(`${base.tex}!`, true);
      } else if (token.text === "^" || token.text === "_") {
        const start = this.at;
        this.at += 1;
        const script = this.operand();
        if (!script) {
          this.at = start;
          return base;
        }
        base = item(`{${base.tex}}${token.text}{${script.bare}}`, true);
      } else {
        return base;
      }
    }
  }

  private atom(): Item | undefined {
    const token = this.peek();
    if (!token) return undefined;
    const start = this.at;
    this.at += 1;
    switch (token.kind) {
      case "open":
        return this.group(token.text);
      case "number":
        return item(token.text, true);
      case "word": {
        if (token.text === "sqrt") {
          const inside = this.operand();
          if (inside) return item(`\\sqrt{${inside.bare}}`, true);
        }
        const form = functionForms.get(token.text);
        if (form) {
          const next = this.peek();
          if (next?.kind === "open") {
            this.at += 1;
            return item(form + this.group(next.text).tex, true);
          }
          return item(`${form} `, true);
        }
        return item(wordForm(token.text), true);
      }
      case "op":
        if (isSign(token)) {
          const signed = this.operand();
          if (signed) return item(token.text + signed.tex, true);
        }
        break;
    }
    this.at = start;
    return undefined;
  }
}

/** The LaTeX of a line of plain maths typing. */
export function plainToTex(line: string): string {
  return new TexReader(texTokens(line)).line();
}
