// The keys of the working pad and the calculator.

/** Pad keys: label and the text each inserts. */
export const padKeys: ReadonlyArray<readonly [string, string]> = [
  ["x²", "^2"],
  ["xⁿ", "^"],
  ["a/b", "/"],
  ["√", "sqrt("],
  ["( )", "()"],
  ["=", " = "],
  ["±", " +- "],
  ["π", "pi"],
  ["θ", "theta"],
  ["∞", "inf"],
  ["≤", " <= "],
  ["≥", " >= "],
  ["≠", " != "],
  ["∫", "int "],
  ["dx", " dx"],
  ["sin", "sin("],
  ["cos", "cos("],
  ["tan", "tan("],
  ["ln", "ln("],
  ["log", "log("],
];

/** A key that types its text, or one that acts; `hint` says in words what a symbol does. */
export type CalcKey =
  | { label: string; text: string; kind?: "digit"; hint?: string }
  | { label: string; action: "enter" | "clear" | "delete"; hint?: string };

const t = (label: string, text = label, hint?: string): CalcKey => ({ label, text, hint });
const d = (label: string): CalcKey => ({ label, text: label, kind: "digit" });

/** Calculator keys in eight rows of five. */
export const calcKeys: ReadonlyArray<readonly CalcKey[]> = [
  [t("sin", "sin("), t("cos", "cos("), t("tan", "tan("), t("ln", "ln("), t("log", "log(")],
  [
    t("sin⁻¹", "asin(", "arcsine"),
    t("cos⁻¹", "acos(", "arccosine"),
    t("tan⁻¹", "atan(", "arctangent"),
    t("eˣ", "e^(", "e to the power"),
    t("10ˣ", "10^(", "10 to the power"),
  ],
  [
    t("x²", "^2", "squared"),
    t("xʸ", "^", "to the power"),
    t("√", "√(", "square root"),
    t("n!", "!", "factorial"),
    t("π", "π", "pi"),
  ],
  [
    t("("),
    t(")"),
    t("ans"),
    { label: "⌫", action: "delete", hint: "Delete the last character" },
    { label: "AC", action: "clear", hint: "Clear" },
  ],
  [d("7"), d("8"), d("9"), t("÷", "÷", "divide"), t("e")],
  [d("4"), d("5"), d("6"), t("×", "×", "times"), t("|x|", "abs(", "absolute value")],
  [d("1"), d("2"), d("3"), t("−", "-", "minus"), t("1/x", "^(-1)", "reciprocal")],
  [
    d("0"),
    d("."),
    { label: "=", action: "enter", hint: "Work it out" },
    t("+", "+", "plus"),
    t("%", "/100", "percent"),
  ],
];
