// The year a year-end pack covers: its dates, and the year offered first.
import type { DateRange } from "./dates";

export function yearRange(year: number): DateRange {
  return { from: `${year}-01-01`, to: `${year}-12-31` };
}

// The pack's date for the balance sheet, the trial balance and the chart's balances.
export function yearEndDate(year: number): string {
  return yearRange(year).to;
}

// A four-digit year from what was typed, else null (the server takes no other).
export function parseYear(text: string): number | null {
  const trimmed = text.trim();
  return /^[1-9]\d{3}$/.test(trimmed) ? Number(trimmed) : null;
}

// Last year is the one to close once its books hold anything; a book started this year has only this one.
export function defaultExportYear(now: Date, lastYearHasEntries: boolean): number {
  const thisYear = now.getFullYear();
  return lastYearHasEntries ? thisYear - 1 : thisYear;
}
