// What the dashboard derives from the server's figures.
import type { DeltaCard, MonthBucket, TypeBalances } from "../api/reports";

export interface TypeTotal {
  label: string;
  total: number;
}

const cardTypes = [
  { type: "asset", label: "Assets" },
  { type: "liability", label: "Liabilities" },
  { type: "equity", label: "Equity" },
  { type: "income", label: "Income" },
  { type: "expense", label: "Expenses" },
] as const;

const noBalances: TypeBalances = { asset: 0, liability: 0, equity: 0, income: 0, expense: 0 };

// The five headline cards in their order; zeros until the dashboard has answered.
export function typeTotals(balances: TypeBalances | undefined): TypeTotal[] {
  return cardTypes.map(({ type, label }) => ({ label, total: (balances ?? noBalances)[type] }));
}

// Whether any month moved income or expenses; without it the charts would only show zeros.
export function hasActivity(months: readonly MonthBucket[]): boolean {
  return months.some((m) => m.total_income !== 0 || m.total_expense !== 0);
}

export type Trend = "up" | "down" | "flat";

// Flat only when nothing happened in either month; any other zero change points down.
export function trendOf(card: DeltaCard): Trend {
  if (card.delta_pct > 0) return "up";
  if (card.delta_pct === 0 && card.current_month === 0 && card.previous_month === 0) return "flat";
  return "down";
}

export type Tone = "good" | "bad" | "neutral";

// A rise is good news, except for expenses.
export function toneOf(trend: Trend, risingIsBad: boolean): Tone {
  if (trend === "flat") return "neutral";
  return (trend === "up") !== risingIsBad ? "good" : "bad";
}

// "12.5%" for a change of 12.5 or -12.5 per cent: the arrow tells the direction.
export function percentText(deltaPct: number): string {
  return `${Math.abs(deltaPct).toFixed(1)}%`;
}

// The change from one month's figure to the next, as the server words it: one decimal, 0 after a month of 0.
export function deltaCard(current: number, previous: number): DeltaCard {
  if (previous === 0) return { current_month: current, previous_month: previous, delta_pct: 0 };
  const pct = ((current - previous) / Math.abs(previous)) * 100;
  // Halves away from zero, as the server rounds.
  const tenths = Math.sign(pct) * Math.round(Math.abs(pct) * 10);
  return { current_month: current, previous_month: previous, delta_pct: tenths / 10 };
}

export interface MonthChanges {
  // The last complete month and the one before it (YYYY-MM).
  month: string;
  previousMonth: string;
  revenue: DeltaCard;
  expenses: DeltaCard;
  netIncome: DeltaCard;
}

// The last complete month against the one before: of the twelve months, the current one is still running.
export function lastCompleteMonthChanges(months: readonly MonthBucket[]): MonthChanges | null {
  const last = months[10];
  const before = months[9];
  if (!last || !before) return null;
  const net = (m: MonthBucket) => m.total_income - m.total_expense;
  return {
    month: last.month,
    previousMonth: before.month,
    revenue: deltaCard(last.total_income, before.total_income),
    expenses: deltaCard(last.total_expense, before.total_expense),
    netIncome: deltaCard(net(last), net(before)),
  };
}
