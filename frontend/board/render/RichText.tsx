import { Fragment } from "react";
import { inlineMarks, richBlocks, splitMath } from "./rich_text";
import { Tex } from "./Tex";

function Marked({ text }: { text: string }) {
  return (
    <>
      {inlineMarks(text).map((mark, i) => {
        switch (mark.kind) {
          case "bold":
            return <strong key={i}>{mark.value}</strong>;
          case "italic":
            return <em key={i}>{mark.value}</em>;
          case "code":
            return <code key={i}>{mark.value}</code>;
          default:
            return <Fragment key={i}>{mark.value}</Fragment>;
        }
      })}
    </>
  );
}

/** One line of board text: marks, inline maths and display maths, all as React text. */
export function InlineText({ text }: { text: string }) {
  return (
    <>
      {splitMath(text).map((part, i) =>
        part.kind === "text" ? (
          <Marked key={i} text={part.value} />
        ) : (
          <Tex key={i} latex={part.value} display={part.kind === "display"} />
        ),
      )}
    </>
  );
}

/** Board text of paragraphs, lists and formulas. */
export function RichText({ text, className }: { text: string; className?: string }) {
  return (
    <div className={["rich", className].filter(Boolean).join(" ")}>
      {richBlocks(text).map((block, i) => {
        switch (block.kind) {
          case "bullets":
          case "numbers": {
            const List = block.kind === "bullets" ? "ul" : "ol";
            return (
              <List key={i}>
                {block.items.map((item, j) => (
                  <li key={j}>
                    <InlineText text={item} />
                  </li>
                ))}
              </List>
            );
          }
          case "formula":
            return <Tex key={i} latex={block.latex} display />;
          default:
            return (
              <p key={i}>
                <InlineText text={block.text} />
              </p>
            );
        }
      })}
    </div>
  );
}
