import { ExpressionError, unexpected } from "./errors";
import { tokenize, type Operator, type Token, type TokenOptions } from "./tokens";
import { functionNames, type Expr, type FunctionName } from "./tree";

export type ParseOptions = TokenOptions;

const functions = new Set<string>(functionNames);
const constants: Record<string, number> = { pi: Math.PI, e: Math.E };

// Bounds that keep parsing and the evaluator's recursive walk well inside the script's stack.
const maxNesting = 200;
const maxDepth = 1000;
const tooDeep = () => new ExpressionError("This expression is nested too deeply.");
const tooLong = () => new ExpressionError("This expression is too long.");

/** The depth of a tree, walked without recursion. */
function depthOf(tree: Expr): number {
  let deepest = 0;
  const stack: [Expr, number][] = [[tree, 1]];
  while (stack.length > 0) {
    const [node, depth] = stack.pop()!;
    deepest = Math.max(deepest, depth);
    if (node.type === "binary") stack.push([node.a, depth + 1], [node.b, depth + 1]);
    else if ("a" in node) stack.push([node.a, depth + 1]);
  }
  return deepest;
}

/** Recursive descent over the tokens, lowest precedence first. */
class Parser {
  private at = 0;
  private nesting = 0;
  constructor(private readonly tokens: Token[]) {}

  parse(): Expr {
    const tree = this.sum();
    const left = this.peek();
    if (left) throw unexpected(left.text);
    if (depthOf(tree) > maxDepth) throw tooLong();
    return tree;
  }

  private enter(): void {
    if (++this.nesting > maxNesting) throw tooDeep();
  }

  private peek(): Token | undefined {
    return this.tokens[this.at];
  }

  private isOp(op: Operator): boolean {
    const token = this.peek();
    return token?.kind === "op" && token.op === op;
  }

  private next(): Token {
    const token = this.tokens[this.at];
    if (!token) throw new ExpressionError("Expression ends too early");
    this.at += 1;
    return token;
  }

  private sum(): Expr {
    let tree = this.term();
    while (this.isOp("+") || this.isOp("-")) {
      const op = this.next().text as "+" | "-";
      tree = { type: "binary", op, a: tree, b: this.term() };
    }
    return tree;
  }

  private term(): Expr {
    let tree = this.signedFactor();
    for (;;) {
      if (this.isOp("*") || this.isOp("/")) {
        const op = this.next().text as "*" | "/";
        tree = { type: "binary", op, a: tree, b: this.signedFactor() };
      } else if (this.beginsOperand()) {
        tree = { type: "binary", op: "*", a: tree, b: this.power() };
      } else {
        return tree;
      }
    }
  }

  /** A number, a name or "(" may start an implied product; a number right after a number may not. */
  private beginsOperand(): boolean {
    const token = this.peek();
    if (!token) return false;
    if (token.kind === "number") {
      if (this.tokens[this.at - 1]?.kind === "number") throw unexpected(token.text);
      return true;
    }
    return token.kind === "name" || (token.kind === "op" && token.op === "(");
  }

  private signedFactor(): Expr {
    this.enter();
    const tree = this.sign();
    this.nesting -= 1;
    return tree;
  }

  private sign(): Expr {
    if (this.isOp("-")) {
      this.next();
      return { type: "negation", a: this.signedFactor() };
    }
    if (this.isOp("+")) {
      this.next();
      return this.signedFactor();
    }
    return this.power();
  }

  private power(): Expr {
    const base = this.postfix();
    if (!this.isOp("^")) return base;
    this.next();
    return { type: "binary", op: "^", a: base, b: this.signedFactor() };
  }

  private postfix(): Expr {
    let tree = this.primary();
    while (this.isOp("!")) {
      this.next();
      tree = { type: "factorial", a: tree };
    }
    return tree;
  }

  private primary(): Expr {
    this.enter();
    const tree = this.operand();
    this.nesting -= 1;
    return tree;
  }

  private operand(): Expr {
    const token = this.next();
    if (token.kind === "number") return { type: "number", value: token.value };
    if (token.kind === "name") {
      if (token.free) return { type: "variable", name: token.name };
      if (token.name === "x") return { type: "x" };
      if (token.name in constants) return { type: "number", value: constants[token.name] };
      if (functions.has(token.name)) {
        const a = this.isOp("(") ? this.primary() : this.power();
        return { type: "function", name: token.name as FunctionName, a };
      }
      return { type: "variable", name: token.name };
    }
    if (token.op === "(") {
      const inside = this.sum();
      this.close(")", "Missing )");
      return inside;
    }
    if (token.op === "|") {
      const inside = this.sum();
      this.close("|", "Missing closing |");
      return { type: "function", name: "abs", a: inside };
    }
    throw unexpected(token.text);
  }

  private close(op: Operator, missing: string): void {
    const token = this.peek();
    if (!token) throw new ExpressionError(missing);
    if (token.kind !== "op" || token.op !== op) throw unexpected(token.text);
    this.next();
  }
}

/** The tree of a line of the maths language; throws an ExpressionError with the student's message. */
export function parseExpression(text: string, options: ParseOptions = {}): Expr {
  return new Parser(tokenize(text, options)).parse();
}
