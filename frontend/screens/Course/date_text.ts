// Dates and times in the editors, written and read the app's way: "18 Dec 2026", "5:00 pm".
// The stored forms stay "2026-12-18" and "17:00".

export const FIRST_YEAR = 1900;
export const LAST_YEAR = 9999;

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const MONTH_NAMES = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];
const WEEKDAY = /^(mon|tue|wed|thu|fri|sat|sun)[a-z]*\.?$/i;
const ISO = /^(\d{1,8})-(\d{1,2})-(\d{1,2})$/;
const NUMBERS = /^(\d{1,2})[/.](\d{1,2})[/.](\d{1,8})$/;
const DAY = /^(\d{1,2})(st|nd|rd|th)?$/i;
const YEAR = /^\d{3,8}$/;
const TIME = /^(\d{1,2})(?:[:.](\d{2}))?(?:\s*([ap])\.?\s*(?:m\.?)?)?$/i;

/** What was read from a field: the stored form ("" for an empty field), or why it cannot be. */
export type Reading = { value: string; problem?: undefined } | { value?: undefined; problem: string };

const pad = (n: number) => String(n).padStart(2, "0");
const daysIn = (year: number, month: number) => new Date(year, month, 0).getDate();

const unreadableDate = "I can’t read that date. Write it like 18 Dec 2026.";
const unreadableTime = "I can’t read that time. Write it like 5:00 pm.";

function monthOf(word: string): number | null {
  const lower = word.toLowerCase().replace(/\.$/, "");
  if (lower.length < 3) return null;
  const index = MONTH_NAMES.findIndex((name) => name.toLowerCase().startsWith(lower));
  return index < 0 ? null : index + 1;
}

/** A real calendar day between the first and last year, as "YYYY-MM-DD", or why not. */
function calendarDay(year: number, month: number, day: number): Reading {
  if (year < FIRST_YEAR || year > LAST_YEAR) return { problem: `Pick a year between ${FIRST_YEAR} and ${LAST_YEAR}.` };
  if (month < 1 || month > 12) return { problem: unreadableDate };
  if (day < 1 || day > daysIn(year, month)) {
    return { problem: `${MONTH_NAMES[month - 1]} ${year} has no day ${day}.` };
  }
  return { value: `${year}-${pad(month)}-${pad(day)}` };
}

/** Day, month and year from words: "18 Dec 2026", "Dec 18, 2026", "Fri 18 Dec" (this year). */
function wordsDate(text: string, today: Date): Reading {
  const words = text
    .split(/[\s,]+/)
    .filter((word) => word !== "")
    .filter((word, index) => index > 0 || !WEEKDAY.test(word));
  let month: number | null = null;
  let day: number | null = null;
  let year: number | null = null;
  for (const word of words) {
    const named = monthOf(word);
    const dayMatch = DAY.exec(word);
    if (named !== null && month === null) month = named;
    else if (dayMatch && day === null) day = Number(dayMatch[1]);
    else if (YEAR.test(word) && year === null) year = Number(word);
    else return { problem: unreadableDate };
  }
  if (month === null || day === null) return { problem: unreadableDate };
  return calendarDay(year ?? today.getFullYear(), month, day);
}

/** Reads a typed date: the app's way, "2026-12-18", or day first with slashes ("18/12/2026"). */
export function readDate(typed: string, today = new Date()): Reading {
  const text = typed.trim();
  if (text === "") return { value: "" };
  const iso = ISO.exec(text);
  if (iso) return calendarDay(Number(iso[1]), Number(iso[2]), Number(iso[3]));
  const numbers = NUMBERS.exec(text);
  if (numbers) {
    let [day, month] = [Number(numbers[1]), Number(numbers[2])];
    // "12/18/2026" can only be month first.
    if (month > 12 && day <= 12) [day, month] = [month, day];
    if (numbers[3].length < 4) return { problem: "Write the year in full, like 2026." };
    return calendarDay(Number(numbers[3]), month, day);
  }
  return wordsDate(text, today);
}

/** "18 Dec 2026" for "2026-12-18"; a text that is not such a date stays as it is. */
export function showDate(stored: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(stored);
  if (!match) return stored;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (calendarDay(year, month, day).problem !== undefined) return stored;
  return `${day} ${MONTHS[month - 1]} ${year}`;
}

/** Reads a typed time: "5:00 pm", "5pm", "17:00", "9.30 am". */
export function readTime(typed: string): Reading {
  const text = typed.trim();
  if (text === "") return { value: "" };
  const match = TIME.exec(text);
  if (!match) return { problem: unreadableTime };
  let hour = Number(match[1]);
  const minute = match[2] === undefined ? 0 : Number(match[2]);
  const half = match[3]?.toLowerCase();
  if (minute > 59) return { problem: unreadableTime };
  if (half !== undefined) {
    if (hour < 1 || hour > 12) return { problem: unreadableTime };
    hour = (hour % 12) + (half === "p" ? 12 : 0);
  } else if (hour > 23) {
    return { problem: unreadableTime };
  }
  return { value: `${pad(hour)}:${pad(minute)}` };
}

/** "5:00 pm" for "17:00"; a text that is not such a time stays as it is. */
export function showTime(stored: string): string {
  const match = /^(\d{2}):(\d{2})$/.exec(stored);
  if (!match) return stored;
  const [hour, minute] = [Number(match[1]), Number(match[2])];
  if (hour > 23 || minute > 59) return stored;
  return `${hour % 12 === 0 ? 12 : hour % 12}:${match[2]} ${hour < 12 ? "am" : "pm"}`;
}

/** The field as the app writes it once it is left: a readable entry in the app's form, anything else as typed. */
export const tidyDate = (typed: string, today = new Date()): string => {
  const read = readDate(typed, today);
  return read.value === undefined || read.value === "" ? typed : showDate(read.value);
};
export const tidyTime = (typed: string): string => {
  const read = readTime(typed);
  return read.value === undefined || read.value === "" ? typed : showTime(read.value);
};
