// A student's message of working steps ("My working for Q2:" then "1. …", "2. …"), as the
// maths tools write it, told apart from any other message.

export interface WorkingSteps {
  title: string;
  steps: Array<{ n: string; step: string }>;
}

const TITLE = /^my working\b/i;
const STEP = /^\s*(\d+)\.\s*(\S.*)$/;

/** The steps of a "My working" message, or null for any other text. */
export function workingSteps(text: string): WorkingSteps | null {
  const [title, ...rest] = text.trimEnd().split(/\r?\n/);
  if (!TITLE.test(title.trim()) || rest.length === 0) return null;
  const steps: WorkingSteps["steps"] = [];
  for (const line of rest) {
    const match = STEP.exec(line);
    if (!match) return null;
    steps.push({ n: match[1], step: match[2].trim() });
  }
  return { title: title.trim(), steps };
}
