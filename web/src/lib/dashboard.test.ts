import { describe, expect, it } from "vitest";
import type { Account, AccountType } from "../api/accounts";
import { hasActivity, percentText, toneOf, trendOf, typeTotals } from "./dashboard";

function account(id: number, account_type: AccountType, balance: number, placeholder = false): Account {
  return {
    id,
    code: String(1000 + id),
    name: `Account ${id}`,
    account_type,
    parent_id: null,
    placeholder,
    active: true,
    balance,
    created_at: "",
    updated_at: "",
  };
}

describe("typeTotals", () => {
  it("adds every balance to its type, placeholders included, cogs apart from expenses", () => {
    const accounts = [
      account(1, "asset", 0, true),
      account(2, "asset", 125000),
      account(3, "asset", -2500),
      account(4, "liability", 12000),
      account(5, "income", 300000),
      account(6, "expense", 40000),
      account(7, "expense", 1, true),
      account(8, "cogs", 90000),
      account(9, "other_income", 700),
    ];
    expect(typeTotals(accounts)).toEqual([
      { label: "Assets", total: 122500 },
      { label: "Liabilities", total: 12000 },
      { label: "Equity", total: 0 },
      { label: "Income", total: 300000 },
      { label: "Expenses", total: 40001 },
    ]);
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
      const trend = trendOf(c.card);
      expect(trend).toBe(c.trend);
      expect(toneOf(trend, false)).toBe(c.tone);
      expect(toneOf(trend, true)).toBe(c.expenseTone);
      expect(percentText(c.card.delta_pct)).toBe(c.text);
    });
  }
});
