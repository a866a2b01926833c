import type { Block } from "./blocks";

// One block of every type and kind, each within the contract; tests build their cases from these.
export const sampleBlocks = {
  explanation: { type: "explanation", id: "s1-0-e1", title: "Slopes", body: "The **slope** is $\\frac{dy}{dx}$." },
  math: {
    type: "math",
    id: "s1-0-m1",
    steps: [
      { latex: "x^2 = 4", note: "start here" },
      { latex: "x = \\pm 2", highlight: true },
    ],
  },
  plot: {
    type: "diagram",
    id: "s1-0-p1",
    kind: "plot",
    caption: "A wave",
    plot: {
      x: [0, 6.283],
      curves: [{ expr: "sin(x)", label: "sin", color: "now" }],
      shade: { expr: "sin(x)", from: 0, to: 3.1416, label: "area" },
      points: [{ x: 1.5708, y: 1, label: "top" }],
      xLabel: "x",
      yLabel: "y",
    },
  },
  mermaid: { type: "diagram", id: "s1-0-d1", kind: "mermaid", source: "graph TD; A-->B" },
  svg: {
    type: "diagram",
    id: "s1-0-d2",
    kind: "svg",
    svg: '<svg viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="none" stroke="currentColor"/></svg>',
  },
  quiz: {
    type: "quiz",
    id: "s1-0-q1",
    mode: "check",
    question: "Which is the slope of $y = 2x$?",
    choices: [
      { id: "A", text: "1" },
      { id: "B", text: "2" },
      { id: "C", text: "x" },
    ],
    answer: "B",
    lookAgain: "Read the number in front of $x$.",
    explanation: "The slope is the factor of $x$.",
  },
  flashcard: { type: "flashcard", id: "s1-0-f1", front: "Derivative of $x^2$?", back: "$2x$", source: "Week 3" },
  exercise: {
    type: "exercise",
    id: "s1-0-x1",
    title: "Write a loop",
    prompt: "Sum the numbers 1 to 10.",
    language: "python",
    starter: "total = 0\n\nprint(total)",
    checks: ["Prints 55", "Uses a `for` loop"],
  },
  hint: { type: "hint", id: "s1-0-h1", steps: ["Look at the ends.", "Pair them up.", "Each pair sums to 11."] },
  source: {
    type: "source",
    id: "s1-0-r1",
    kind: "web",
    title: "Khan Academy",
    citation: "Derivatives, unit 2",
    url: "https://www.khanacademy.org/math/calculus",
    quote: "A derivative is a rate.",
  },
  note: { type: "note", id: "s1-0-n1", tone: "fix", file: "src/main.py", line: 12, text: "This loop stops one early." },
} satisfies Record<string, Block>;
