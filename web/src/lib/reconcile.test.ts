import { describe, expect, it } from "vitest";
import type { JournalLine, ReconStatus } from "../api/journal";
import { byDate, clearedBalance, clearedLineIds, lineMemo } from "./reconcile";

function line(id: number, debit: number, credit: number, recon_status: ReconStatus): JournalLine {
  return { id, entry_id: id, account_id: 1, debit, credit, memo: "", recon_status };
}

describe("clearedBalance", () => {
  // Earlier reconciled lines, not listed, hold 10000 of the server's cleared balance.
  const cases = [
    {
      name: "nothing ticked: only what was reconciled before",
      cleared_bal: 10000,
      lines: [line(1, 50000, 0, "uncleared"), line(2, 0, 20000, "uncleared")],
      ticked: [],
      balance: 10000,
    },
    {
      name: "ticked lines add their debits and take their credits",
      cleared_bal: 10000,
      lines: [line(1, 50000, 0, "uncleared"), line(2, 0, 20000, "uncleared")],
      ticked: [1, 2],
      balance: 40000,
    },
    {
      name: "a line saved as cleared and still ticked counts once",
      cleared_bal: 60000,
      lines: [line(1, 50000, 0, "cleared"), line(2, 0, 20000, "uncleared")],
      ticked: [1],
      balance: 60000,
    },
    {
      name: "a line saved as cleared and unticked no longer counts",
      cleared_bal: 60000,
      lines: [line(1, 50000, 0, "cleared"), line(2, 0, 20000, "uncleared")],
      ticked: [2],
      balance: -10000,
    },
    {
      name: "a listed reconciled line counts whether ticked or not",
      cleared_bal: 15000,
      lines: [line(1, 5000, 0, "reconciled")],
      ticked: [],
      balance: 15000,
    },
    { name: "no lines", cleared_bal: 10000, lines: null, ticked: [], balance: 10000 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(clearedBalance({ cleared_bal: c.cleared_bal, lines: c.lines }, new Set(c.ticked))).toBe(c.balance);
    });
  }
});

describe("clearedLineIds", () => {
  it("starts with the cleared lines ticked, not the reconciled or uncleared ones", () => {
    const lines = [line(1, 100, 0, "cleared"), line(2, 100, 0, "uncleared"), line(3, 100, 0, "reconciled"), line(4, 0, 5, "cleared")];
    expect([...clearedLineIds(lines)]).toEqual([1, 4]);
  });
});

describe("byDate", () => {
  it("orders by date, then entry, then line, whatever order the lines came in", () => {
    const lines = [
      { id: 5, entry_id: 9, date: "2026-01-05" },
      { id: 2, entry_id: 3, date: "2026-01-20" },
      { id: 7, entry_id: 4, date: "2026-01-05" },
      { id: 6, entry_id: 4, date: "2026-01-05" },
      { id: 1, entry_id: 12, date: "2025-12-31" },
    ];
    expect(byDate(lines).map((l) => l.id)).toEqual([1, 6, 7, 5, 2]);
  });
});

describe("lineMemo", () => {
  it.each([
    { memo: "Coffee", entry_memo: "CARD 1234 COFFEE", shown: "Coffee" },
    { memo: "", entry_memo: "CARD 1234 COFFEE", shown: "CARD 1234 COFFEE" },
    { memo: "", entry_memo: "", shown: "" },
  ])("shows $shown for line memo '$memo'", ({ memo, entry_memo, shown }) => {
    expect(lineMemo({ memo, entry_memo })).toBe(shown);
  });
});
