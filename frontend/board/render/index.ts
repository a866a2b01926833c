import "./board.css";

export { BoardBlock, BoardColumn, BlockPlaceholder } from "./BoardBlock";
export type { BoardBlockProps, EmitEvent } from "./BoardBlock";
export { chalkColours } from "./colours";
export { DiagramFigure } from "./DiagramFigure";
export { MermaidView } from "./MermaidView";
export { photoActionContext } from "./photo_action";
export { Plot } from "./Plot";
export type { PlotProps } from "./Plot";
export { niceTicks } from "./plot_geometry";
export { InlineText, RichText } from "./RichText";
export { splitMath } from "./rich_text";
export type { MathPart } from "./rich_text";
export { SafeSvg } from "./SafeSvg";
export { Tex } from "./Tex";
