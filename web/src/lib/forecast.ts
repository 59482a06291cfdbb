// What the forecast screen derives from the server's projection.
import type { ForecastPoint, RecurringTransaction } from "../api/forecast";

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
