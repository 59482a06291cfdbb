import { describe, expect, it } from "vitest";
import type { RecurringTransaction } from "../api/forecast";
import { confidenceBand, dateOfBalance, frequencyLabel, splitRecurring, upcoming } from "./forecast";

function recurring(normalized_memo: string, avg_amount: number): RecurringTransaction {
  return {
    normalized_memo,
    frequency: "monthly",
    avg_amount,
    occurrences: 3,
    last_date: "2026-03-01",
    next_date: "2026-03-31",
    confidence: 0.97,
    account_name: "Rent or Lease",
    account_type: "expense",
  };
}

describe("splitRecurring", () => {
  it("sorts inflows and outflows by size and leaves out zero amounts", () => {
    const split = splitRecurring([
      recurring("RENT", -150000),
      recurring("STRIPE", 5000),
      recurring("NOTHING", 0),
      recurring("HOSTING", -2000),
      recurring("CLIENT", 250000),
      recurring("PAYROLL", -400000),
    ]);
    expect(split.inflows.map((r) => r.normalized_memo)).toEqual(["CLIENT", "STRIPE"]);
    expect(split.outflows.map((r) => r.normalized_memo)).toEqual(["PAYROLL", "RENT", "HOSTING"]);
  });

  it("reads a null list as none", () => {
    expect(splitRecurring(null)).toEqual({ inflows: [], outflows: [] });
  });
});

describe("dateOfBalance", () => {
  const points = [
    { date: "2026-03-01", balance: 1000 },
    { date: "2026-03-02", balance: -500 },
    { date: "2026-03-03", balance: 2000 },
    { date: "2026-03-04", balance: -500 },
  ];
  it("dates a low or high by the first point at it, and the current balance by today", () => {
    expect(dateOfBalance(points, -500)).toBe("2026-03-02");
    expect(dateOfBalance(points, 2000)).toBe("2026-03-03");
    expect(dateOfBalance(points, 3000)).toBe("2026-03-01");
    expect(dateOfBalance([], 3000)).toBeUndefined();
  });
});

describe("confidence and frequency", () => {
  it("bands the confidence at 0.8 and 0.5", () => {
    expect([1, 0.8, 0.79, 0.5, 0.49, 0.3].map(confidenceBand)).toEqual(["high", "high", "medium", "medium", "low", "low"]);
  });

  it("capitalises the frequency", () => {
    expect(frequencyLabel("biweekly")).toBe("Biweekly");
  });
});

describe("upcoming", () => {
  const today = "2026-06-10";
  it.each([
    { name: "a date ahead stays", frequency: "monthly", next: "2026-06-15", date: "2026-06-15", lapsed: false },
    { name: "due today stays", frequency: "weekly", next: today, date: today, lapsed: false },
    {
      name: "65 days late, monthly: two steps behind, the third ahead",
      frequency: "monthly",
      next: "2026-04-06",
      date: "2026-07-05",
      lapsed: true,
    },
    { name: "exactly two intervals late is not lapsed yet", frequency: "weekly", next: "2026-05-27", date: today, lapsed: false },
    { name: "one day past two intervals is lapsed", frequency: "weekly", next: "2026-05-26", date: "2026-06-16", lapsed: true },
    { name: "a day late, stepped a whole interval", frequency: "biweekly", next: "2026-06-09", date: "2026-06-23", lapsed: false },
    { name: "across a year end and a leap day", frequency: "annual", next: "2024-01-01", date: "2026-12-31", lapsed: true },
    {
      name: "quarterly, late by one and a half intervals",
      frequency: "quarterly",
      next: "2026-01-11",
      date: "2026-07-10",
      lapsed: false,
    },
  ] as const)("$name", ({ frequency, next, date, lapsed }) => {
    expect(upcoming({ frequency, next_date: next }, today)).toEqual({ date, lapsed });
  });
});
