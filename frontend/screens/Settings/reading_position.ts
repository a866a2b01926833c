// Which section the student is reading in the scrolling column.

/** How far down the column a section may start and still count as being read. */
export const READING_BAND = 0.3;
/** A column scrolled this close to its end shows its last section as current. */
export const END_SLACK_PX = 4;

export interface SectionBox {
  id: string;
  top: number;
  bottom: number;
}

export interface ColumnBox {
  top: number;
  height: number;
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

/**
 * Of the sections that reach into the top 30 % of the column, the highest one; the last
 * section when the column is scrolled to its end; null when none is in the band.
 */
export function readingSection(column: ColumnBox, boxes: readonly SectionBox[]): string | null {
  if (boxes.length === 0) return null;
  if (column.scrollTop + column.clientHeight >= column.scrollHeight - END_SLACK_PX && column.scrollTop > 0)
    return boxes[boxes.length - 1].id;
  const bandTop = column.top;
  const bandBottom = column.top + column.height * READING_BAND;
  const inBand = boxes.filter((box) => box.bottom > bandTop && box.top < bandBottom);
  if (inBand.length === 0) return null;
  return inBand.reduce((highest, box) => (box.top < highest.top ? box : highest)).id;
}
