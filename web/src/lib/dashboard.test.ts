import { describe, expect, it } from "vitest";
import type { MonthBucket } from "../api/reports";
import { deltaCard, hasActivity, lastCompleteMonthChanges, percentText, toneOf, trendOf, typeTotals } from "./dashboard";

describe("typeTotals", () => {
  it("gives the five cards in order from the server's type balances", () => {
    const balances = { asset: 122500, liability: 12000, equity: -3, income: 300000, expense: 40001 };
    expect(typeTotals(balances)).toEqual([
      { label: "Assets", total: 122500 },
      { label: "Liabilities", total: 12000 },
      { label: "Equity", total: -3 },
      { label: "Income", total: 300000 },
      { label: "Expenses", total: 40001 },
    ]);
  });

  it("shows zeros until the dashboard has answered", () => {
    expect(typeTotals(undefined).map((t) => t.total)).toEqual([0, 0, 0, 0, 0]);
  });
});

describe("hasActivity", () => {
  const quiet = { month: "2026-01", total_income: 0, total_expense: 0, net_cash_flow: 0 };
  it("needs some income or expense in some month", () => {
    expect(hasActivity([quiet, quiet])).toBe(false);
    expect(hasActivity([quiet, { ...quiet, total_expense: 1, net_cash_flow: -1 }])).toBe(true);
    expect(hasActivity([])).toBe(false);
  });
});

describe("change cards", () => {
  const cases = [
    {
      name: "a rise",
      card: { current_month: 1500, previous_month: 1000, delta_pct: 50 },
      trend: "up",
      tone: "good",
      expenseTone: "bad",
      text: "50.0%",
    },
    {
      name: "a fall",
      card: { current_month: 1, previous_month: 3, delta_pct: -66.7 },
      trend: "down",
      tone: "bad",
      expenseTone: "good",
      text: "66.7%",
    },
    {
      name: "nothing in either month",
      card: { current_month: 0, previous_month: 0, delta_pct: 0 },
      trend: "flat",
      tone: "neutral",
      expenseTone: "neutral",
      text: "0.0%",
    },
    {
      name: "a first month after none",
      card: { current_month: 1000, previous_month: 0, delta_pct: 0 },
      trend: "down",
      tone: "bad",
      expenseTone: "good",
      text: "0.0%",
    },
  ] as const;
  for (const c of cases) {
    it(c.name, () => {
      expect(deltaCard(c.card.current_month, c.card.previous_month)).toEqual(c.card);
      const trend = trendOf(c.card);
      expect(trend).toBe(c.trend);
      expect(toneOf(trend, false)).toBe(c.tone);
      expect(toneOf(trend, true)).toBe(c.expenseTone);
      expect(percentText(c.card.delta_pct)).toBe(c.text);
    });
  }
});

describe("lastCompleteMonthChanges", () => {
  const month = (i: number, income: number, expense: number): MonthBucket => ({
    month: `2026-${String(i + 1).padStart(2, "0")}`,
    total_income: income,
    total_expense: expense,
    net_cash_flow: income - expense,
  });

  it("compares the last complete month with the one before, not the running month", () => {
    const months = Array.from({ length: 12 }, (_, i) => month(i, 0, 0));
    months[9] = month(9, 1600, 1000);
    months[10] = month(10, 1500, 1200);
    months[11] = month(11, 99_999, 1);
    expect(lastCompleteMonthChanges(months)).toEqual({
      month: "2026-11",
      previousMonth: "2026-10",
      // 1500 against 1600 is -6.25%: halves round away from zero, as the server rounds.
      revenue: { current_month: 1500, previous_month: 1600, delta_pct: -6.3 },
      expenses: { current_month: 1200, previous_month: 1000, delta_pct: 20 },
      netIncome: { current_month: 300, previous_month: 600, delta_pct: -50 },
    });
    expect(lastCompleteMonthChanges(months.slice(0, 10))).toBeNull();
  });
});
