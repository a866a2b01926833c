import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { readingSection } from "./reading_position";
import type { SectionId } from "./sections";

const reducedMotion = () => typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

/**
 * The section the student is reading in the scrolling column, followed as it scrolls (the
 * following starts afresh whenever `restart` changes), and `show` to bring a section to the
 * column's top. While a scroll that `show` began is under way, the sections it passes are
 * not made current; the student's own wheel, key or press takes over at once.
 */
export function useReadingSection(column: RefObject<HTMLElement>, initial: SectionId, restart: unknown) {
  const [current, setCurrent] = useState<SectionId>(initial);
  const steeringTo = useRef<number | null>(null);

  useEffect(() => {
    const box = column.current;
    if (!box) return;
    const follow = () => {
      if (steeringTo.current !== null) {
        const end = Math.min(steeringTo.current, box.scrollHeight - box.clientHeight);
        if (Math.abs(box.scrollTop - end) <= 1) steeringTo.current = null;
        return;
      }
      const bounds = box.getBoundingClientRect();
      const boxes = [...box.querySelectorAll<HTMLElement>(".settings-section:not([hidden])")].map((section) => {
        const { top, bottom } = section.getBoundingClientRect();
        return { id: section.dataset.section ?? "", top, bottom };
      });
      const reading = readingSection(
        {
          top: bounds.top,
          height: bounds.height,
          scrollTop: box.scrollTop,
          scrollHeight: box.scrollHeight,
          clientHeight: box.clientHeight,
        },
        boxes,
      );
      if (reading) setCurrent(reading as SectionId);
    };
    const takeOver = () => {
      steeringTo.current = null;
    };
    follow();
    box.addEventListener("scroll", follow, { passive: true });
    for (const event of ["wheel", "keydown", "pointerdown"]) box.addEventListener(event, takeOver, { passive: true });
    return () => {
      box.removeEventListener("scroll", follow);
      for (const event of ["wheel", "keydown", "pointerdown"]) box.removeEventListener(event, takeOver);
    };
  }, [column, restart]);

  const show = useCallback(
    (id: SectionId, animate: boolean) => {
      setCurrent(id);
      const box = column.current;
      const section = box?.querySelector<HTMLElement>(`#set-${id}`);
      if (!box || !section) return;
      const top = box.scrollTop + section.getBoundingClientRect().top - box.getBoundingClientRect().top;
      const end = Math.max(0, Math.min(top, box.scrollHeight - box.clientHeight));
      if (Math.abs(box.scrollTop - end) <= 1) return;
      steeringTo.current = top;
      const behavior = animate && !reducedMotion() ? "smooth" : "auto";
      if (typeof box.scrollTo === "function") box.scrollTo({ top, behavior });
      else box.scrollTop = top;
    },
    [column],
  );

  return { current, show };
}
