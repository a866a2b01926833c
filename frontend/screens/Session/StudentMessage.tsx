import { plainToTex } from "../../board/engine";
import { Tex } from "../../board/render";
import { workingSteps } from "./student_message";

/** The student's own message: working steps typeset, any other text as written. */
export function StudentMessage({ text }: { text: string }) {
  const working = workingSteps(text);
  if (!working) return <p className="msg-text">{text}</p>;
  return (
    <div className="msg-working">
      <p className="msg-text">{working.title}</p>
      <ol className="working-steps">
        {working.steps.map(({ n, step }, at) => (
          <li key={at}>
            <span className="step-n">{n}.</span> <Tex latex={plainToTex(step)} />
          </li>
        ))}
      </ol>
    </div>
  );
}
