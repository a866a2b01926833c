import "./tips.css";

export { CoachMarks, TIP_DELAY_MS } from "./CoachMarks";
export { coachTips } from "./coach_tips";
export type { CoachTip, TipScreen } from "./coach_tips";
