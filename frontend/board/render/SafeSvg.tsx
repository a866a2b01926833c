import { useLayoutEffect, useMemo, useRef } from "react";
import { sanitiseBlockSvg, sanitiseMermaidSvg } from "./sanitise";

const profiles = { block: sanitiseBlockSvg, mermaid: sanitiseMermaidSvg };
const frame = {
  block: ":host{display:block;color:inherit}svg{display:block;width:100%;max-width:560px;height:auto;margin:0 auto}",
  mermaid: ":host{display:block}svg{display:block;max-width:100%;height:auto;margin:0 auto}",
};

/**
 * Sanitised SVG in a shadow root of its own, so the drawing's styles cannot reach the page
 * (nor the page's reach it, beyond the inherited colour and font).
 */
export function IsolatedSvg({ svg, profile }: { svg: string; profile: keyof typeof profiles }) {
  const host = useRef<HTMLDivElement>(null);
  const clean = useMemo(() => profiles[profile](svg), [svg, profile]);
  useLayoutEffect(() => {
    const element = host.current;
    if (!element) return;
    const root = element.shadowRoot ?? element.attachShadow({ mode: "open" });
    const style = document.createElement("style");
    style.textContent = frame[profile];
    root.replaceChildren(style, clean.cloneNode(true));
  }, [clean, profile]);
  return <div ref={host} className={`safe-svg safe-svg-${profile}`} />;
}

/** An svg block's drawing, in the board's chalk colour. */
export function SafeSvg({ svg }: { svg: string }) {
  return <IsolatedSvg svg={svg} profile="block" />;
}
