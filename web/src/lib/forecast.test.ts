import { describe, expect, it } from "vitest";
import type { RecurringTransaction } from "../api/forecast";
import { confidenceBand, dateOfBalance, frequencyLabel, splitRecurring } from "./forecast";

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
