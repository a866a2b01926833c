import type { LessonDocument } from "../../board/contract";

// The lesson shown when a lesson route names no lesson: one or two blocks of every type.
// Its SVG carries a script on purpose; the sanitiser removes it before the drawing is shown.
export const sampleLesson: Omit<LessonDocument, "id"> = {
  title: "When the integral comes back around",
  part: { n: 2, of: 3 },
  blocks: [
    {
      type: "note",
      id: "n1",
      tone: "fix",
      file: "ps6_answers.md",
      line: 4,
      text: "Check the sign on the second term — what does the minus in front do to it?",
    },
    {
      type: "explanation",
      id: "e1",
      title: "Round one, round two",
      body: [
        "Integration by parts trades one integral for another:",
        "$$\\int u\\,dv = uv - \\int v\\,du$$",
        "With $\\int e^x \\sin x\\,dx$ neither factor gets simpler, so one round is not enough. " +
          "After **two rounds** the integral you started with comes back on the right-hand side — " +
          "and that is good news: you can treat it as an unknown and solve for it.",
      ].join("\n\n"),
    },
    {
      type: "diagram",
      id: "d1",
      kind: "plot",
      title: "The area we are after",
      caption: "The shaded area from 0 to π is I, the integral we are after.",
      plot: {
        x: [-0.2, 3.4],
        curves: [{ expr: "exp(x) * sin(x)", label: "eˣ sin x", color: "text" }],
        shade: { expr: "exp(x) * sin(x)", from: 0, to: Math.PI, label: "I", color: "now" },
        points: [{ x: Math.PI, y: 0, label: "π" }],
        xLabel: "x",
      },
    },
    {
      type: "math",
      id: "m1",
      title: "Two rounds",
      steps: [
        { latex: "I = \\int e^x \\sin x\\,dx", note: "the integral we want" },
        { latex: "I = e^x \\sin x - \\int e^x \\cos x\\,dx", note: "round one: u = sin x, dv = eˣ dx" },
        { latex: "\\int e^x \\cos x\\,dx = e^x \\cos x + \\int e^x \\sin x\\,dx", note: "round two: u = cos x" },
        { latex: "I = e^x \\sin x - e^x \\cos x - I", note: "there it is again", highlight: true },
      ],
    },
    {
      type: "quiz",
      id: "q1",
      mode: "check",
      question: "You have reached $I = e^x \\sin x - e^x \\cos x - I$. What do you do with it?",
      choices: [
        { id: "A", text: "Integrate by parts a third time" },
        { id: "B", text: "Move $I$ to the left side and solve for it" },
        { id: "C", text: "Cancel the two $I$ terms, so the integral is 0" },
      ],
      answer: "B",
      lookAgain: "The $I$ on the right is the same unknown as the one on the left — treat it like $x$ in an equation.",
      explanation:
        "Adding $I$ to both sides gives $2I = e^x(\\sin x - \\cos x)$, so $I = \\tfrac12 e^x(\\sin x - \\cos x) + C$.",
    },
    {
      type: "hint",
      id: "h1",
      steps: [
        "Look at both sides: the same integral $I$ appears on each.",
        "Treat $I$ as an unknown, the way you would treat $x$ in $x = 5 - x$.",
        "Add $I$ to both sides, so the two $I$ terms collect into $2I$; then divide by 2.",
      ],
    },
    {
      type: "diagram",
      id: "d2",
      kind: "mermaid",
      title: "Choosing u",
      caption: "With eˣ sin x neither factor gets simpler, so expect the integral to come back.",
      source: [
        "flowchart LR",
        "  A[Two factors] --> B{Does one get simpler when differentiated?}",
        "  B -- yes --> C[Make that one u]",
        "  B -- no --> D[Pick dv so it is easy to integrate]",
        "  D --> E[Expect the integral to come back]",
      ].join("\n"),
    },
    {
      type: "diagram",
      id: "d3",
      kind: "svg",
      title: "Parts as a rectangle",
      caption: "The rectangle uv is the two areas together: ∫ u dv + ∫ v du = uv.",
      svg: [
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 180" fill="none" stroke="currentColor">',
        '<rect x="70" y="12" width="260" height="156" stroke-width="2"/>',
        '<path d="M70 168 C 160 160, 250 110, 330 12" stroke-width="3" stroke-linecap="round"/>',
        '<g fill="currentColor" stroke="none" font-family="Gochi Hand, cursive" font-size="22">',
        '<text x="240" y="140">∫ u dv</text>',
        '<text x="100" y="60">∫ v du</text>',
        "</g>",
        "<script>window.sampleLessonScriptRan = true;</script>",
        "</svg>",
      ].join(""),
    },
    {
      type: "exercise",
      id: "x1",
      title: "Try one on your own",
      language: "math",
      prompt: "Find $\\int e^x \\cos x\\,dx$ the same way: two rounds of parts, then solve for the integral.",
      checks: [
        "Round one with $u = \\cos x$ and $dv = e^x\\,dx$",
        "Round two brings back the integral you started with",
        "Differentiate your answer to check it",
      ],
    },
    {
      type: "flashcard",
      id: "f1",
      front: "Integration by parts brings back the integral you started with. What do you do?",
      back: "Treat it as an unknown: collect it on one side and solve, as in $2I = e^x(\\sin x - \\cos x)$.",
      source: "This lesson",
    },
    {
      type: "source",
      id: "r1",
      kind: "book",
      title: "Calculus, §7.1 Integration by parts",
      citation: "Your calculus textbook, chapter 7 (Techniques of integration), §7.1, example 4",
      quote: "When the original integral turns up again, solve for it.",
    },
    {
      type: "note",
      id: "n2",
      tone: "praise",
      file: "ps6_answers.md",
      line: 2,
      text: "Q2 is clean — same move works on Q3.",
    },
  ],
};
