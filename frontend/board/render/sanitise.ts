import DOMPurify from "dompurify";

// Model-written SVG passes through here before it reaches the page.

/** An svg block's markup: no scripts, styles, pictures, links, uses or foreign content. */
export function sanitiseBlockSvg(markup: string): DocumentFragment {
  return DOMPurify.sanitize(markup, {
    USE_PROFILES: { svg: true, svgFilters: true },
    FORBID_TAGS: ["foreignObject", "script", "style", "image", "use", "a"],
    FORBID_ATTR: ["href", "xlink:href", "onload", "onclick", "style"],
    RETURN_DOM_FRAGMENT: true,
  });
}

/** Mermaid's drawing: SVG with its own style element. */
export function sanitiseMermaidSvg(markup: string): DocumentFragment {
  return DOMPurify.sanitize(markup, {
    USE_PROFILES: { svg: true, svgFilters: true },
    ADD_TAGS: ["style"],
    RETURN_DOM_FRAGMENT: true,
  });
}
