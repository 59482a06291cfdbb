// Calendar dates as the server keeps them (YYYY-MM-DD), always from the local calendar.

export interface DateRange {
  from: string;
  to: string;
}

export interface DatePreset {
  label: string;
  range: (now: Date) => DateRange;
}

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

// From the first day of `firstMonth` to the last day of the month `months` later, minus one.
// Months outside 0..11 roll into the neighbouring years, as Date does.
function monthsRange(year: number, firstMonth: number, months: number): DateRange {
  return {
    from: localDateText(new Date(year, firstMonth, 1)),
    to: localDateText(new Date(year, firstMonth + months, 0)),
  };
}

export const datePresets: readonly DatePreset[] = [
  { label: "This Month", range: (now) => monthsRange(now.getFullYear(), now.getMonth(), 1) },
  { label: "Last Month", range: (now) => monthsRange(now.getFullYear(), now.getMonth() - 1, 1) },
  {
    label: "This Quarter",
    range: (now) => monthsRange(now.getFullYear(), now.getMonth() - (now.getMonth() % 3), 3),
  },
  { label: "This Year", range: (now) => monthsRange(now.getFullYear(), 0, 12) },
  { label: "Last Year", range: (now) => monthsRange(now.getFullYear() - 1, 0, 12) },
];
