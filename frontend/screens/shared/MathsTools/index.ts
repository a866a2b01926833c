import "./maths_tools.css";

export { MathsPanel } from "./MathsPanel";
export type { MathsOpening, MathsPanelProps, MathsTab } from "./MathsPanel";
export { WorkingPad } from "./WorkingPad";
export type { PadQuestion, WorkingPadProps } from "./WorkingPad";
export { GraphTab } from "./GraphTab";
export { Calculator } from "./Calculator";
export { graphMessage, workingMessage } from "./messages";
