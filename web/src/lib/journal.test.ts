import { describe, expect, it } from "vitest";
import {
  canReverse,
  changedAmounts,
  emptyLine,
  entryListSearch,
  linesToPost,
  savedEntryPath,
  tooFewLines,
  unbalanced,
  withCredit,
  withDebit,
  type DraftLine,
} from "./journal";

function line(accountId: number, debit: number, credit: number, memo = ""): DraftLine {
  return { accountId, debit, credit, memo };
}

describe("one side per line", () => {
  it("a positive amount empties the other side; zero or negative leaves it", () => {
    expect(withDebit(line(1, 0, 500), 250)).toEqual(line(1, 250, 0));
    expect(withCredit(line(1, 500, 0), 250)).toEqual(line(1, 0, 250));
    expect(withDebit(line(1, 700, 500), 0)).toEqual(line(1, 0, 500));
    expect(withCredit(line(1, 500, 0), -5)).toEqual(line(1, 500, -5));
  });
});

describe("linesToPost", () => {
  const cases = [
    { name: "two empty lines", draft: [emptyLine, emptyLine], refusal: tooFewLines },
    { name: "one valid line with a debit", draft: [line(3, 1000, 0), emptyLine], refusal: tooFewLines },
    { name: "an amount without an account is dropped", draft: [line(3, 1000, 0), line(0, 0, 1000)], refusal: tooFewLines },
    { name: "a negative amount is no valid line", draft: [line(3, 1000, 0), line(4, -1000, 0)], refusal: tooFewLines },
    { name: "unequal totals", draft: [line(3, 1000, 0), line(4, 0, 999)], refusal: unbalanced },
    // The dropped line's credit would balance the entry, but it has no account.
    { name: "totals count only kept lines", draft: [line(3, 1000, 0), line(4, 0, 600), line(0, 0, 400)], refusal: unbalanced },
  ];
  for (const c of cases) {
    it(`refuses ${c.name}`, () => {
      expect(linesToPost(c.draft)).toEqual({ refusal: c.refusal });
    });
  }

  it("sends the kept lines in order with their memos", () => {
    const draft = [line(3, 1000, 0, "rent"), emptyLine, line(4, 0, 600), line(5, 0, 400, "fee")];
    expect(linesToPost(draft)).toEqual({
      lines: [
        { account_id: 3, debit: 1000, credit: 0, memo: "rent" },
        { account_id: 4, debit: 0, credit: 600, memo: "" },
        { account_id: 5, debit: 0, credit: 400, memo: "fee" },
      ],
    });
  });
});

describe("changedAmounts", () => {
  it("sends only the lines whose debit or credit changed", () => {
    const lines = [
      { id: 11, debit: 10000, credit: 0 },
      { id: 12, debit: 0, credit: 6000 },
      { id: 13, debit: 0, credit: 4000 },
    ];
    const edited = new Map([
      [11, { debit: 12000, credit: 0 }],
      [12, { debit: 0, credit: 6000 }],
      [13, { debit: 0, credit: 6000 }],
    ]);
    expect(changedAmounts(lines, edited)).toEqual([
      { id: 11, debit: 12000, credit: 0 },
      { id: 13, debit: 0, credit: 6000 },
    ]);
    expect(changedAmounts(lines, new Map())).toEqual([]);
  });
});

describe("canReverse", () => {
  const cases = [
    { name: "an entry never reversed", source: "manual", ref_entry_id: null, reversed_by: null, want: true },
    { name: "an imported entry", source: "import", ref_entry_id: null, reversed_by: null, want: true },
    { name: "an entry already reversed", source: "manual", ref_entry_id: null, reversed_by: 9, want: false },
    { name: "a reversal", source: "reversal", ref_entry_id: 4, reversed_by: null, want: false },
    { name: "an entry pointing at another", source: "manual", ref_entry_id: 4, reversed_by: null, want: false },
  ] as const;
  for (const c of cases) {
    it(`${c.want ? "offers" : "hides"} Reverse for ${c.name}`, () => {
      expect(canReverse(c)).toBe(c.want);
    });
  }
});

describe("journal list addresses", () => {
  it("filters to the saved entry's day and names it; an empty range side is left out", () => {
    expect(savedEntryPath({ id: 231, date: "2026-03-05" })).toBe("/journal-entries?from=2026-03-05&to=2026-03-05&entry=231");
    expect(entryListSearch({ from: "", to: "2026-03-31" }).toString()).toBe("to=2026-03-31");
  });
});
