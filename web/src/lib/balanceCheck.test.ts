import { describe, expect, it } from "vitest";
import type { ImportPreviewRow } from "../api/imports";
import { balanceCheck, balanceCheckText, rawBalance } from "./balanceCheck";

function row(date: string, amount: number, duplicate = false): ImportPreviewRow {
  return { date, description: "ROW", amount, hash: `${date}${amount}`, duplicate };
}

// A book holding 100.00 up to the statement date; the file repeats one row the book has, adds two new ones up
// to the date and one after it.
const rows = [row("2024-03-01", 2500, true), row("2024-03-05", -1250), row("2024-03-31", 4000), row("2024-04-01", -999)];

describe("balance check", () => {
  it("adds only the new rows dated up to the statement date to the book's balance", () => {
    expect(balanceCheck(12750, "2024-03-31", 10000, rows)).toEqual({
      statementBalance: 12750,
      statementDate: "2024-03-31",
      afterImport: 12750,
      difference: 0,
    });
    // A missing row shows as the bank holding more than the book would.
    expect(balanceCheck(12750, "2024-03-31", 10000, rows.slice(0, 2)).difference).toBe(4000);
  });

  it("reads a card's raw balance with its sign", () => {
    // A card owing 50.00 reports 50.00 and is -50.00 raw; a purchase of 20.00 on the statement makes -70.00.
    const card = balanceCheck(-7000, "2024-03-31", rawBalance(5000, "liability"), [row("2024-03-10", -2000)]);
    expect(card.difference).toBe(0);
    expect(rawBalance(5000, "asset")).toBe(5000);
    expect(rawBalance(5000, "income")).toBe(-5000);
  });

  it("says whether the balances match, and by how much they differ", () => {
    expect(balanceCheckText(balanceCheck(12750, "2024-03-31", 10000, rows))).toBe(
      "Balance check: matches the bank's balance of $127.50 on 2024-03-31",
    );
    expect(balanceCheckText(balanceCheck(10000, "2024-03-31", 10000, rows))).toBe(
      "Balance check: differs by $27.50 from the bank's balance of $100.00 on 2024-03-31 (the book would hold $127.50)",
    );
  });
});
