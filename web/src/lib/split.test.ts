import { describe, expect, it } from "vitest";
import { emptySplitRow, splitRemaining, splitShares, type SplitRow } from "./split";

const row = (accountId: number, amount: number, memo = ""): SplitRow => ({ accountId, amount, memo });

describe("splitRemaining", () => {
  it("counts from the transaction's size, whichever its sign", () => {
    expect(splitRemaining(-10000, [row(1, 6000), row(2, 3000)])).toBe(1000);
    expect(splitRemaining(10000, [row(1, 6000), row(0, 4000)])).toBe(0);
    expect(splitRemaining(-10000, [emptySplitRow, emptySplitRow])).toBe(10000);
    expect(splitRemaining(500, [row(1, 700)])).toBe(-200);
  });
});

describe("splitShares", () => {
  const cases = [
    {
      name: "100.00 into 60.00 and 40.00",
      amount: -10000,
      rows: [row(1, 6000, "chairs"), row(2, 4000)],
      shares: [
        { account_id: 1, amount: 6000, memo: "chairs" },
        { account_id: 2, amount: 4000, memo: "" },
      ],
    },
    { name: "100.00 into 60.00 and 30.00 leaves 10.00", amount: -10000, rows: [row(1, 6000), row(2, 3000)], shares: null },
    { name: "more than the whole", amount: -10000, rows: [row(1, 6000), row(2, 5000)], shares: null },
    {
      name: "an untouched row is left out",
      amount: 2500,
      rows: [row(1, 2500), emptySplitRow],
      shares: [{ account_id: 1, amount: 2500, memo: "" }],
    },
    { name: "an amount without an account", amount: -10000, rows: [row(1, 6000), row(0, 4000)], shares: null },
    { name: "an account without an amount", amount: -6000, rows: [row(1, 6000), row(2, 0)], shares: null },
    { name: "a negative amount balanced by a larger one", amount: -10000, rows: [row(1, 12000), row(2, -2000)], shares: null },
    { name: "nothing filled in", amount: 0, rows: [emptySplitRow, emptySplitRow], shares: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(splitShares(c.amount, c.rows)).toEqual(c.shares);
    });
  }
});
