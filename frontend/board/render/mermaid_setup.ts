import type { MermaidConfig } from "mermaid";

// How mermaid is set up: strict security, the board's look read from the design tokens, and
// no way for a diagram's own directives to change either.

/** The diagram without its %%{init …}%% directives. */
export function stripDirectives(source: string): string {
  return source.replace(/%%\{[\s\S]*?\}%%/g, "");
}

export type TokenReader = (name: string) => string;

/** Reads the page's design tokens as they are at this moment. */
export const pageTokens: TokenReader = (name) =>
  getComputedStyle(document.documentElement).getPropertyValue(name).trim();

export function mermaidConfig(token: TokenReader): MermaidConfig {
  return {
    startOnLoad: false,
    securityLevel: "strict",
    theme: "base",
    fontFamily: '"Gochi Hand", cursive',
    htmlLabels: false,
    flowchart: { htmlLabels: false, curve: "basis" },
    suppressErrorRendering: true,
    secure: [
      "secure",
      "securityLevel",
      "startOnLoad",
      "maxTextSize",
      "suppressErrorRendering",
      "maxEdges",
      "themeCSS",
      "themeVariables",
      "fontFamily",
    ],
    themeVariables: {
      darkMode: true,
      background: "transparent",
      fontSize: "18px",
      primaryColor: token("--card"),
      mainBkg: token("--card"),
      primaryTextColor: token("--text"),
      textColor: token("--text"),
      primaryBorderColor: token("--text-2"),
      nodeBorder: token("--text-2"),
      lineColor: token("--text-2"),
      secondaryColor: token("--now-tint"),
      tertiaryColor: token("--ledge"),
      edgeLabelBackground: token("--ledge"),
    },
  };
}
