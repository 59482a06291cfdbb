import { describe, expect, it } from "vitest";
import type { Import, ImportCommitRow, ImportPreviewRow } from "../api/imports";
import { categorizedText, countText, importedText } from "./notices";

function answer(counts: Partial<Import>): Import {
  return {
    id: 7,
    filename: "march.csv",
    account_id: 3,
    format: "chase_checking",
    row_count: 0,
    imported_at: "2026-03-31 10:00:00",
    auto_categorized: 0,
    transfers_paired: 0,
    ...counts,
  };
}

function row(duplicate: boolean): ImportPreviewRow {
  return { date: "2026-03-02", description: "COFFEE", amount: -450, hash: "h", duplicate };
}

function sent(skip: boolean): ImportCommitRow {
  return { date: "2026-03-02", description: "COFFEE", amount: -450, hash: "h", contra_account_id: null, skip };
}

describe("importedText", () => {
  it("counts the rule suggestions kept in the preview with the rows the server placed by rule", () => {
    const rows = [
      { ...row(false), auto_account_id: 41 },
      { ...row(false), auto_account_id: 41 },
      { ...row(false), auto_account_id: 41 },
      { ...row(false), auto_account_id: 41 },
      row(false),
    ];
    const commit = [
      { ...sent(false), contra_account_id: 41 },
      // Another category chosen over the rule's.
      { ...sent(false), contra_account_id: 52 },
      // Left out of the import.
      { ...sent(true), contra_account_id: 41 },
      // Sent without a category: the server applies the rule and counts it.
      sent(false),
      sent(false),
    ];
    expect(importedText(answer({ row_count: 4, auto_categorized: 1 }), rows, commit)).toBe(
      "Imported 4 transactions · 2 categorized by rules",
    );
  });

  it("names only the counts that happened", () => {
    const cases: { name: string; counts: Partial<Import>; rows: [boolean, boolean][]; text: string }[] = [
      { name: "one plain row", counts: { row_count: 1 }, rows: [[false, false]], text: "Imported 1 transaction" },
      {
        name: "everything",
        counts: { row_count: 192, auto_categorized: 3, transfers_paired: 2 },
        rows: [
          [true, true],
          [true, true],
          [false, false],
        ],
        text: "Imported 192 transactions · 3 categorized by rules · 2 transfers paired · 2 duplicates skipped",
      },
      // A duplicate the user chose to import again is imported, not skipped; a skipped new row is no duplicate.
      {
        name: "duplicate kept, new row skipped",
        counts: { row_count: 1 },
        rows: [
          [true, false],
          [false, true],
        ],
        text: "Imported 1 transaction",
      },
      { name: "one duplicate", counts: { row_count: 0 }, rows: [[true, true]], text: "Imported 0 transactions · 1 duplicate skipped" },
    ];
    for (const c of cases) {
      const rows = c.rows.map(([duplicate]) => row(duplicate));
      const commit = c.rows.map(([, skip]) => sent(skip));
      expect(importedText(answer(c.counts), rows, commit), c.name).toBe(c.text);
    }
  });
});

describe("counts", () => {
  it("counts in the singular for one only, with a plural of its own where the word needs one", () => {
    expect([0, 1, 15].map(categorizedText)).toEqual([
      "Categorized 0 transactions",
      "Categorized 1 transaction",
      "Categorized 15 transactions",
    ]);
    expect([1, 2].map((n) => countText(n, "entry", "entries"))).toEqual(["1 entry", "2 entries"]);
  });
});
