// A Word document becomes HTML in the page: mammoth is fetched from its own chunk on the
// first document, and its HTML is sanitised before it is inserted.
import DOMPurify from "dompurify";

export interface DocxResult {
  /** The converted document, sanitised. */
  html: DocumentFragment;
  /** How many conversion messages were warnings. */
  warnings: number;
}

const FORBIDDEN_TAGS = ["script", "style", "iframe", "object", "embed", "form", "base", "meta", "link", "svg", "math"];
const FORBIDDEN_ATTRIBUTES = ["style", "srcset", "action", "formaction", "background", "poster", "xlink:href"];
const SAFE_LINK = /^(https?:|mailto:)/i;
const SAFE_PICTURE = /^data:image\/[a-z0-9.+-]+[;,]/i;

/** The converted HTML with nothing that runs, styles the page, loads or navigates outside it. */
export function sanitiseDocxHtml(html: string): DocumentFragment {
  const fragment = DOMPurify.sanitize(html, {
    USE_PROFILES: { html: true },
    FORBID_TAGS: FORBIDDEN_TAGS,
    FORBID_ATTR: FORBIDDEN_ATTRIBUTES,
    RETURN_DOM_FRAGMENT: true,
  });
  for (const element of fragment.querySelectorAll("*")) {
    for (const attribute of [...element.attributes]) {
      if (/^on/i.test(attribute.name)) element.removeAttribute(attribute.name);
    }
    const href = element.getAttribute("href");
    if (href !== null && !SAFE_LINK.test(href.trim())) element.removeAttribute("href");
    const src = element.getAttribute("src");
    if (src !== null && (element.tagName !== "IMG" || !SAFE_PICTURE.test(src.trim()))) element.removeAttribute("src");
  }
  return fragment;
}

type Mammoth = typeof import("mammoth");
let converter: Promise<Mammoth> | null = null;

/** Loads mammoth once; a failed load is tried again on the next document. */
function loadConverter(): Promise<Mammoth> {
  converter ??= import("mammoth").then((module) => (module as { default?: Mammoth }).default ?? module);
  converter.catch(() => {
    converter = null;
  });
  return converter;
}

export const unreadableDocx = "I couldn’t open this Word document. It may be damaged, or not really a .docx file.";
export const converterMissing = "I couldn’t load the Word reader. Try again in a moment.";

/** Converts a DOCX file's bytes; a failure is a sentence for the student, not the ZIP reader's words. */
export async function convertDocx(bytes: ArrayBuffer): Promise<DocxResult> {
  const mammoth = await loadConverter().catch(() => {
    throw new Error(converterMissing);
  });
  // The browser build reads `arrayBuffer`; the Node build the tests run reads `buffer`.
  const input = { arrayBuffer: bytes, buffer: bytes } as unknown as { arrayBuffer: ArrayBuffer };
  const { value, messages } = await mammoth.convertToHtml(input).catch(() => {
    throw new Error(unreadableDocx);
  });
  return { html: sanitiseDocxHtml(value), warnings: messages.filter((message) => message.type === "warning").length };
}
