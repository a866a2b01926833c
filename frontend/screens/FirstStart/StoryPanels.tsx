// The welcome step's three story panels, each a chalk drawing that draws itself stroke by
// stroke: a stroke starts at its own time and draws over 0.55 s.
import type { CSSProperties } from "react";

interface Stroke {
  d: string;
  /** When the stroke starts drawing, in seconds. */
  at: number;
  /** The stroke's dash length: at least its path's length. */
  length: number;
  gold?: boolean;
}

interface Story {
  title: string;
  text: string;
  strokes: Stroke[];
}

const stories: Story[] = [
  {
    title: "You bring the course",
    text: "Drop in the syllabus, assignment briefs and any starter files.",
    strokes: [
      { d: "M30 92V40h30l8 9h62v43z", at: 0, length: 330 },
      { d: "M66 12h32l8 8v38H66zM98 12v8h8M73 30h24M73 38h24M73 46h16", at: 0.25, length: 260 },
      { d: "M24 56h112l-8 36H32z", at: 0.45, length: 300 },
    ],
  },
  {
    title: "I map out the steps",
    text: "Each assignment becomes a short plan, sized to the part that’s yours.",
    strokes: [
      { d: "M18 92c30 0 40-22 62-22s26-24 44-30 20-14 20-14", at: 0.8, length: 200 },
      { d: "M20 92m-5 0a5 5 0 1 0 10 0a5 5 0 1 0-10 0", at: 1.05, length: 40 },
      { d: "M80 70m-5 0a5 5 0 1 0 10 0a5 5 0 1 0-10 0", at: 1.15, length: 40 },
      { d: "M124 40m-8 0a8 8 0 1 0 16 0a8 8 0 1 0-16 0", at: 1.25, length: 60, gold: true },
      { d: "M142 28V4l14 6-14 6", at: 1.35, length: 60 },
    ],
  },
  {
    title: "We work through it together",
    text: "I explain, check your understanding and leave notes on your work. You do the doing.",
    strokes: [
      { d: "M22 10h116v64H22zM40 74l-10 24M120 74l10 24M80 74v22", at: 1.6, length: 460 },
      { d: "M34 30c6-8 10 8 16 0s10 8 16 0M34 52c6-8 10 8 16 0s10 8 16 0s10 8 16 0", at: 1.85, length: 160 },
      { d: "M98 30l6 6 12-12", at: 2.05, length: 30, gold: true },
      { d: "M114 54l6 6 12-12", at: 2.2, length: 30, gold: true },
    ],
  },
];

function Drawing({ strokes }: { strokes: Stroke[] }) {
  return (
    <svg className="story-drawing" viewBox="0 0 160 104" aria-hidden="true" focusable="false">
      {strokes.map((stroke) => (
        <path
          key={stroke.d}
          d={stroke.d}
          className={stroke.gold ? "story-stroke gold" : "story-stroke"}
          style={{ "--stroke-length": stroke.length, animationDelay: `${stroke.at}s` } as CSSProperties}
        />
      ))}
    </svg>
  );
}

export function StoryPanels() {
  return (
    <div className="stories">
      {stories.map((story) => (
        <div className="story" key={story.title}>
          <Drawing strokes={story.strokes} />
          <h2 className="board-title">{story.title}</h2>
          <p className="body">{story.text}</p>
        </div>
      ))}
    </div>
  );
}
