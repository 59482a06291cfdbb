// Calendar dates as the server keeps them (YYYY-MM-DD), always from the local calendar.

// The local date of a moment; toISOString would give the UTC date, a day off near midnight.
export function localDateText(moment: Date): string {
  const year = String(moment.getFullYear()).padStart(4, "0");
  const month = String(moment.getMonth() + 1).padStart(2, "0");
  const day = String(moment.getDate()).padStart(2, "0");
  return `${year}-${month}-${day}`;
}

export function todayText(): string {
  return localDateText(new Date());
}
