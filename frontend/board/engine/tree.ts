// The expression tree the parser builds and the evaluator walks.

export const functionNames = [
  "sin",
  "cos",
  "tan",
  "asin",
  "acos",
  "atan",
  "sinh",
  "cosh",
  "tanh",
  "exp",
  "ln",
  "log",
  "sqrt",
  "cbrt",
  "abs",
  "floor",
  "ceil",
] as const;
export type FunctionName = (typeof functionNames)[number];

export type BinaryOp = "+" | "-" | "*" | "/" | "^";

export type Expr =
  | { type: "number"; value: number }
  | { type: "x" }
  | { type: "variable"; name: string }
  | { type: "negation"; a: Expr }
  | { type: "factorial"; a: Expr }
  | { type: "function"; name: FunctionName; a: Expr }
  | { type: "binary"; op: BinaryOp; a: Expr; b: Expr };

/** Whether the tree mentions x anywhere. */
export function usesX(tree: Expr): boolean {
  switch (tree.type) {
    case "x":
      return true;
    case "number":
    case "variable":
      return false;
    case "binary":
      return usesX(tree.a) || usesX(tree.b);
    default:
      return usesX(tree.a);
  }
}

/** Every variable but ans, in order of first appearance, each once. */
export function freeVariables(tree: Expr): string[] {
  const names: string[] = [];
  const walk = (node: Expr): void => {
    switch (node.type) {
      case "variable":
        if (node.name !== "ans" && !names.includes(node.name)) names.push(node.name);
        return;
      case "number":
      case "x":
        return;
      case "binary":
        walk(node.a);
        walk(node.b);
        return;
      default:
        walk(node.a);
    }
  };
  walk(tree);
  return names;
}
