// What the forecast screen derives from the server's projection.
import type { ForecastPoint, Frequency, RecurringTransaction } from "../api/forecast";

export interface RecurringSplit {
  inflows: RecurringTransaction[];
  outflows: RecurringTransaction[];
}

// Money coming in, largest first, and money going out, largest outlay first.
export function splitRecurring(recurring: readonly RecurringTransaction[] | null): RecurringSplit {
  const items = recurring ?? [];
  return {
    inflows: items.filter((r) => r.avg_amount > 0).sort((a, b) => b.avg_amount - a.avg_amount),
    outflows: items.filter((r) => r.avg_amount < 0).sort((a, b) => a.avg_amount - b.avg_amount),
  };
}

// The day a projected low or high is reached: the first point at that balance. A low or high
// that no point reaches is the current balance before today's events, so it is today's.
export function dateOfBalance(points: readonly ForecastPoint[], balance: number): string | undefined {
  return (points.find((point) => point.balance === balance) ?? points[0])?.date;
}

export type ConfidenceBand = "high" | "medium" | "low";

export function confidenceBand(confidence: number): ConfidenceBand {
  if (confidence >= 0.8) return "high";
  if (confidence >= 0.5) return "medium";
  return "low";
}

// "Monthly" from "monthly".
export function frequencyLabel(frequency: string): string {
  return frequency.charAt(0).toUpperCase() + frequency.slice(1);
}

// The fixed steps, in days, the server projects each frequency with.
const stepDays: Readonly<Record<Frequency, number>> = {
  weekly: 7,
  biweekly: 14,
  monthly: 30,
  quarterly: 90,
  annual: 365,
};

export interface Upcoming {
  // The first projected date on or after today.
  date: string;
  // Missed for more than two intervals: the payment has likely stopped.
  lapsed: boolean;
}

// When an item next comes, as the projection counts it: a next date already past is stepped forward
// by the frequency's interval until it reaches today. Dates are YYYY-MM-DD, counted in whole days.
export function upcoming(item: Pick<RecurringTransaction, "frequency" | "next_date">, today: string): Upcoming {
  const step = stepDays[item.frequency];
  const next = dayNumber(item.next_date);
  const overdue = dayNumber(today) - next;
  if (overdue <= 0) return { date: item.next_date, lapsed: false };
  return { date: dayText(next + Math.ceil(overdue / step) * step), lapsed: overdue > 2 * step };
}

const dayMs = 86_400_000;

// Days since 1970-01-01 of a calendar date, free of time zones and summer time.
function dayNumber(date: string): number {
  const [year = 0, month = 1, day = 1] = date.split("-").map(Number);
  return Math.round(Date.UTC(year, month - 1, day) / dayMs);
}

function dayText(days: number): string {
  return new Date(days * dayMs).toISOString().slice(0, 10);
}
