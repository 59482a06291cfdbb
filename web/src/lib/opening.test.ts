import { describe, expect, it } from "vitest";
import type { Account } from "../api/accounts";
import type { JournalEntry } from "../api/journal";
import { dayBefore, hasOpeningEntry, openingEntry, rawBalance, startingCode } from "./opening";

describe("openingEntry", () => {
  it("posts the raw balance to the account and the other side to equity", () => {
    expect(openingEntry(5, 30, 500000, "2026-09-30")).toEqual({
      date: "2026-09-30",
      memo: "Opening balance",
      lines: [
        { account_id: 5, debit: 500000, credit: 0, memo: "" },
        { account_id: 30, debit: 0, credit: 500000, memo: "" },
      ],
    });
    // A card that owes $120.50 holds a credit balance.
    expect(openingEntry(8, 30, rawBalance(12050, "liability"), "2026-09-30")?.lines).toEqual([
      { account_id: 8, debit: 0, credit: 12050, memo: "" },
      { account_id: 30, debit: 12050, credit: 0, memo: "" },
    ]);
    // An overdrawn bank account is a credit balance too.
    expect(openingEntry(5, 30, rawBalance(-2500, "asset"), "2026-09-30")?.lines[0]).toEqual({
      account_id: 5,
      debit: 0,
      credit: 2500,
      memo: "",
    });
    expect(openingEntry(5, 30, 0, "2026-09-30")).toBeNull();
  });
});

describe("hasOpeningEntry", () => {
  const entry = (id: number, accountIds: number[]): JournalEntry => ({
    id,
    date: "2026-09-30",
    memo: "",
    source: "manual",
    ref_entry_id: null,
    reversed_by: null,
    created_at: "",
    lines: accountIds.map((account_id, i) => ({
      id: id * 10 + i,
      entry_id: id,
      account_id,
      debit: 1,
      credit: 0,
      memo: "",
      recon_status: "uncleared",
    })),
  });

  it("needs a line on both the account and the equity account", () => {
    const entries = [entry(1, [5, 30]), entry(2, [8, 40])];
    expect(hasOpeningEntry(entries, 5, 30)).toBe(true);
    expect(hasOpeningEntry(entries, 8, 30)).toBe(false);
    expect(hasOpeningEntry([], 5, 30)).toBe(false);
  });
});

describe("startingCode", () => {
  const account = (code: string, account_type: Account["account_type"]): Account => ({
    id: Number(code),
    code,
    name: code,
    account_type,
    parent_id: null,
    placeholder: false,
    active: true,
    balance: 0,
    created_at: "",
    updated_at: "",
  });

  it("takes the next bank code after the last bank account and the next card code after the last card", () => {
    const chart = [account("1000", "asset"), account("1010", "asset"), account("1030", "asset"), account("2100", "liability")];
    expect(startingCode(chart, "bank")).toBe("1031");
    expect(startingCode(chart, "card")).toBe("2101");
    expect(startingCode([], "card")).toBe("2100");
  });
});

describe("dayBefore", () => {
  it("steps back across months, years and leap days", () => {
    const cases = [
      ["2026-10-02", "2026-10-01"],
      ["2026-03-01", "2026-02-28"],
      ["2024-03-01", "2024-02-29"],
      ["2026-01-01", "2025-12-31"],
    ];
    for (const [date, before] of cases) expect(dayBefore(date!), date).toBe(before);
  });
});
