// Review notes placed after the paragraphs of a converted document whose text they quote.
import type { WorkNote } from "../api";

const NOTE_CLASS = "docx-ardel-note";
const CANDIDATES = "p, li, h1, h2, h3, h4, h5, h6, tr";

/** White space collapsed to single spaces, trimmed, lower-cased. */
export const squash = (text: string): string => text.replace(/\s+/g, " ").trim().toLowerCase();

/** The element a note quoting `lineText` belongs after, or null. */
export function findNoteAnchor(root: ParentNode, lineText: string): Element | null {
  const wanted = squash(lineText);
  if (wanted === "") return null;
  const candidates = [...root.querySelectorAll(CANDIDATES)].filter((element) => !element.closest(`.${NOTE_CLASS}`));
  const texts = candidates.map((element) => squash(element.textContent ?? ""));
  const exact = texts.indexOf(wanted);
  if (exact >= 0) return candidates[exact];
  const head = wanted.slice(0, 60);
  const near = texts.findIndex(
    (text) => text !== "" && (text.startsWith(head) || wanted.startsWith(text.slice(0, 60))),
  );
  return near >= 0 ? candidates[near] : null;
}

/** A note as the converted document shows it. */
export function noteElement(note: WorkNote, owner: Document): HTMLElement {
  const element = owner.createElement("div");
  element.className = `${NOTE_CLASS} ${note.kind}`;
  element.setAttribute("data-line", String(note.line));
  element.textContent = note.text;
  return element;
}

/** Places the notes anew after their anchors; answers the notes that found none, in list order. */
export function placeNotes(root: HTMLElement, notes: readonly WorkNote[]): WorkNote[] {
  for (const old of root.querySelectorAll(`.${NOTE_CLASS}`)) old.remove();
  for (const marked of root.querySelectorAll(".has-note, .is-focus")) marked.classList.remove("has-note", "is-focus");
  const unplaced: WorkNote[] = [];
  const lastAfter = new Map<Element, Element>();
  for (const note of notes) {
    const anchor = findNoteAnchor(root, note.lineText);
    if (!anchor) {
      unplaced.push(note);
      continue;
    }
    // A row or a cell's paragraph: the note goes after the whole table.
    const after = anchor.closest("table") ?? anchor;
    const element = noteElement(note, root.ownerDocument);
    // Notes on one anchor keep their list order.
    (lastAfter.get(after) ?? after).after(element);
    lastAfter.set(after, element);
    anchor.classList.add("has-note");
  }
  return unplaced;
}
