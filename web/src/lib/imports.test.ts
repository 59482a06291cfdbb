import { describe, expect, it } from "vitest";
import type { Account } from "../api/accounts";
import type { ColumnMapping, ImportListItem, ImportPreviewRow, TransferMatch } from "../api/imports";
import {
  commitMapping,
  commitRows,
  earliestDate,
  importCounts,
  inclusionOf,
  initialAmountMode,
  initialChoices,
  importAccounts,
  lastUsedAccount,
  leavesUncategorized,
  mappedColumns,
  pageBounds,
  pageCount,
  payoutCategory,
  payoutSummary,
  rowStatus,
  suggestedCategory,
  withAutoSplitDismissed,
  withCategories,
  withCategory,
  withIncluded,
  withPaired,
} from "./imports";

function row(fields: Partial<ImportPreviewRow> = {}): ImportPreviewRow {
  return { date: "2024-01-05", description: "COFFEE SHOP", amount: -450, hash: "h", duplicate: false, ...fields };
}

// A bank preview with one row of every kind the preview can show.
const bankRows = [
  row({ description: "plain" }),
  row({ description: "rule", auto_account_id: 41, auto_category: "Office Supplies" }),
  row({ description: "split rule", auto_split: true, auto_category: "Auto-split" }),
  row({ description: "fuzzy", fuzzy_account_id: 52, fuzzy_category: "Meals", fuzzy_score: 0.6667 }),
  row({ description: "seen before", duplicate: true, auto_account_id: 41 }),
];

function transfer(fields: Partial<TransferMatch>): TransferMatch {
  return {
    entry_id: 7,
    line_id: 71,
    account_id: 3,
    account_name: "Checking",
    date: "2024-01-03",
    memo: "CARD AUTOPAY",
    confidence: "high",
    ...fields,
  };
}

// A card statement: a sure transfer that a rule would also place, a possible one, one the book already
// records in full, and a plain purchase.
const cardRows = [
  row({ description: "PAYMENT THANK YOU", amount: 50000, auto_account_id: 41, transfer: transfer({}) }),
  row({ description: "REFUND", amount: 2000, transfer: transfer({ line_id: 72, confidence: "possible" }) }),
  row({ description: "AUTOPAY", amount: 30000, transfer: transfer({ line_id: 73, recorded: true }) }),
  row({ description: "FUEL", amount: -4000 }),
];

describe("initial choices", () => {
  it("takes the set-all account, else the rule's, else the fuzzy match's, and leaves duplicates out", () => {
    const choices = initialChoices(bankRows, (r) => suggestedCategory(r, 0));
    expect([...choices.category]).toEqual([0, 41, 0, 52, 41]);
    expect([...choices.included]).toEqual([1, 1, 1, 1, 0]);
    expect([...choices.autoSplit]).toEqual([0, 0, 1, 0, 0]);
    expect([...choices.noAutoRule]).toEqual([0, 0, 0, 0, 0]);

    const setAll = initialChoices(bankRows, (r) => suggestedCategory(r, 7));
    expect([...setAll.category]).toEqual([7, 7, 7, 7, 7]);
  });

  const payoutCases = [
    { name: "charge with both accounts", category: "charge", revenue: 1, returns: 2, fee: 3, chosen: 1 },
    { name: "refund with both accounts", category: "refund", revenue: 1, returns: 2, fee: 3, chosen: 2 },
    { name: "dispute goes with refunds", category: "dispute", revenue: 1, returns: 2, fee: 3, chosen: 2 },
    { name: "fee goes to the fee account", category: "fee", revenue: 1, returns: 2, fee: 3, chosen: 3 },
    { name: "fee without a fee account", category: "fee", revenue: 1, returns: 2, fee: 0, chosen: 0 },
    { name: "reserve hold is no sale", category: "risk_reserved_funds", revenue: 1, returns: 2, fee: 3, chosen: 0 },
    { name: "payout to the bank is no sale", category: "payout", revenue: 1, returns: 2, fee: 3, chosen: 0 },
    { name: "adjustment is no sale", category: "adjustment", revenue: 1, returns: 2, fee: 3, chosen: 0 },
    { name: "no type is left to the user", category: undefined, revenue: 1, returns: 2, fee: 3, chosen: 0 },
    { name: "refund without a returns account", category: "refund", revenue: 1, returns: 0, fee: 0, chosen: 1 },
    { name: "charge without a revenue account", category: "charge", revenue: 0, returns: 2, fee: 0, chosen: 0 },
    { name: "nothing chosen", category: "dispute", revenue: 0, returns: 0, fee: 0, chosen: 0 },
  ];
  for (const c of payoutCases) {
    it(`payout rows: ${c.name}`, () => {
      const { revenue, returns, fee } = c;
      expect(payoutCategory(row({ category: c.category }), { revenue, returns, fee })).toBe(c.chosen);
    });
  }

  it("rows of no amount start excluded, are marked, and stay out when rows are included", () => {
    const bank = [row(), row({ amount: 0 }), row({ amount: 0, duplicate: true })];
    const choices = initialChoices(bank, () => 0);
    expect([...choices.included]).toEqual([1, 0, 0]);
    const marks = (i: number) => ({ postable: choices.postable[i] === 1, autoSplit: false, paired: false });
    expect(rowStatus(bank[1]!, marks(1))?.label).toBe("Zero amount");
    expect(rowStatus(bank[2]!, marks(2))?.label).toBe("Zero amount");
    expect([...withIncluded(withIncluded(choices, 0, 3, false), 0, 3, true).included]).toEqual([1, 0, 0]);
    expect(inclusionOf(choices, 0, 3)).toBe("all");
    expect(importCounts(bank, choices)).toMatchObject({ included: 1, zero: 2 });
    expect(commitRows(bank, choices, false).map((r) => r.skip)).toEqual([false, true, true]);

    // A payout row posts its gross: one of no gross is left out even with a net.
    const payout = [row({ gross: 1000, fee: 30, amount: 970 }), row({ amount: -15, fee: 15 })];
    expect([...initialChoices(payout, () => 0, true).included]).toEqual([1, 0]);
  });
});

describe("transfers", () => {
  const start = initialChoices(cardRows, (r) => suggestedCategory(r, 0));

  it("a sure match starts paired, a possible one unpaired, a recorded one excluded; the summary counts them", () => {
    expect([...start.paired]).toEqual([1, 0, 0, 0]);
    expect([...start.included]).toEqual([1, 1, 0, 1]);
    // The pairing takes the row a rule matched too, so it is not counted as auto-categorized.
    expect(importCounts(cardRows, start)).toMatchObject({ included: 3, transfers: 1, recordedTransfers: 1, autoCategorized: 0 });

    const swapped = withPaired(withPaired(start, 0, false), 1, true);
    expect([...swapped.paired]).toEqual([0, 1, 0, 0]);
    expect([...start.paired]).toEqual([1, 0, 0, 0]);
    expect(importCounts(cardRows, swapped)).toMatchObject({ transfers: 1, autoCategorized: 1 });
    // An excluded pairing is no transfer of this import.
    expect(importCounts(cardRows, withIncluded(start, 0, 1, false))).toMatchObject({ transfers: 0 });
  });

  it("a paired row names the line it completes and no category; an unpaired or recorded one posts as usual", () => {
    const chosen = withCategory(withPaired(start, 1, true), 1, 9);
    const sent = commitRows(cardRows, withIncluded(chosen, 2, 3, true), false);
    expect(sent.map(({ contra_account_id, pair_line_id, skip }) => ({ contra_account_id, pair_line_id, skip }))).toEqual([
      { contra_account_id: null, pair_line_id: 71, skip: false },
      { contra_account_id: null, pair_line_id: 72, skip: false },
      { contra_account_id: null, pair_line_id: undefined, skip: false },
      { contra_account_id: null, pair_line_id: undefined, skip: false },
    ]);
    expect(sent[2]).not.toHaveProperty("pair_line_id");

    // Un-paired, the row takes its category again.
    const unpaired = commitRows(cardRows, withPaired(start, 0, false), false);
    expect(unpaired[0]).toMatchObject({ contra_account_id: 41, skip: false });
    expect(unpaired[0]).not.toHaveProperty("pair_line_id");
  });

  it("paired rows leave nothing to categorize", () => {
    const categorized = withCategory(withCategory(start, 1, 9), 3, 9);
    expect(leavesUncategorized(commitRows(cardRows, categorized, false))).toBe(false);
    expect(leavesUncategorized(commitRows(cardRows, withPaired(categorized, 0, false), false))).toBe(false);
    expect(leavesUncategorized(commitRows(cardRows, withCategory(withPaired(categorized, 0, false), 0, 0), false))).toBe(true);
  });
});

describe("changing choices", () => {
  it("includes or excludes exactly the given range and leaves the old choices untouched", () => {
    const before = initialChoices(bankRows, () => 0);
    const after = withIncluded(before, 1, 3, false);
    expect([...after.included]).toEqual([1, 0, 0, 1, 0]);
    expect([...before.included]).toEqual([1, 1, 1, 1, 0]);
    expect([...withIncluded(after, 3, 5, true).included]).toEqual([1, 0, 0, 1, 1]);
  });

  it("a category picked for a split-rule row replaces the split; dismissing the split keeps rules off the row", () => {
    const start = initialChoices(bankRows, () => 0);
    const picked = withCategory(start, 2, 9);
    expect(picked.category[2]).toBe(9);
    expect(picked.autoSplit[2]).toBe(0);
    expect(picked.noAutoRule[2]).toBe(0);
    expect(start.category[2]).toBe(0);

    const dismissed = withAutoSplitDismissed(start, 2);
    expect(dismissed.autoSplit[2]).toBe(0);
    expect(dismissed.noAutoRule[2]).toBe(1);
    expect(start.autoSplit[2]).toBe(1);
  });

  it("setting every category keeps the inclusion and the split marks", () => {
    const start = withIncluded(
      initialChoices(bankRows, () => 0),
      0,
      1,
      false,
    );
    const all = withCategories(start, bankRows, () => 6);
    expect([...all.category]).toEqual([6, 6, 6, 6, 6]);
    expect(all.included).toBe(start.included);
    expect(all.autoSplit).toBe(start.autoSplit);
  });
});

describe("inclusionOf", () => {
  const included = withIncluded(
    initialChoices([row(), row(), row(), row()], () => 0),
    2,
    4,
    false,
  );
  const cases = [
    { from: 0, to: 2, state: "all" },
    { from: 1, to: 3, state: "some" },
    { from: 2, to: 4, state: "none" },
  ];
  for (const c of cases) {
    it(`rows ${c.from} to ${c.to} are ${c.state} included`, () => {
      expect(inclusionOf(included, c.from, c.to)).toBe(c.state);
    });
  }
});

describe("importCounts", () => {
  it("counts included rows, every duplicate, and the rule and fuzzy rows among the included", () => {
    const choices = initialChoices(bankRows, () => 0);
    expect(importCounts(bankRows, choices)).toEqual({
      rows: 5,
      included: 4,
      duplicates: 1,
      zero: 0,
      autoCategorized: 2,
      fuzzySuggested: 1,
      transfers: 0,
      recordedTransfers: 0,
      warnings: 0,
    });
  });

  it("counts the rows with a warning, excluded ones too", () => {
    const rows = [row({ warning: "amount written in scientific notation" }), row({ warning: "amount over $1,000,000,000" }), row()];
    const choices = withIncluded(
      initialChoices(rows, () => 0),
      0,
      1,
      false,
    );
    expect(importCounts(rows, choices).warnings).toBe(2);
  });

  it("an excluded rule row and a turned-down split no longer count as auto-categorized", () => {
    const choices = withAutoSplitDismissed(
      withIncluded(
        initialChoices(bankRows, () => 0),
        1,
        2,
        false,
      ),
      2,
    );
    expect(importCounts(bankRows, choices)).toMatchObject({ included: 3, autoCategorized: 0, fuzzySuggested: 1 });
  });
});

describe("rowStatus", () => {
  const cases = [
    { name: "no suggestion", row: bankRows[0]!, marked: false, status: null },
    { name: "rule", row: bankRows[1]!, marked: false, status: { label: "Auto", tooltip: "Office Supplies" } },
    {
      name: "rule without a name",
      row: row({ auto_account_id: 3 }),
      marked: false,
      status: { label: "Auto", tooltip: "Auto-categorized" },
    },
    { name: "split rule", row: bankRows[2]!, marked: true, status: { label: "Auto-split", tooltip: "Auto-split" } },
    { name: "split rule turned down", row: bankRows[2]!, marked: false, status: null },
    { name: "fuzzy", row: bankRows[3]!, marked: false, status: { label: "Fuzzy", tooltip: "Meals (~67% match)" } },
    { name: "duplicate wins over its rule", row: bankRows[4]!, marked: false, status: { label: "Duplicate" } },
    {
      name: "paired transfer wins over its rule",
      row: cardRows[0]!,
      marked: false,
      paired: true,
      status: { label: "Transfer", tooltip: "Pairs with CARD AUTOPAY on Checking (2024-01-03)" },
    },
    {
      name: "un-paired transfer shows its rule",
      row: cardRows[0]!,
      marked: false,
      status: { label: "Auto", tooltip: "Auto-categorized" },
    },
    { name: "possible transfer not paired", row: cardRows[1]!, marked: false, status: null },
    {
      name: "recorded transfer",
      row: cardRows[2]!,
      marked: false,
      status: { label: "Transfer recorded", tooltip: "Pairs with CARD AUTOPAY on Checking (2024-01-03)" },
    },
    { name: "pairing marked on a row without a transfer", row: bankRows[0]!, marked: false, paired: true, status: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(rowStatus(c.row, { postable: true, autoSplit: c.marked, paired: c.paired ?? false })).toEqual(c.status);
    });
  }
});

describe("payoutSummary", () => {
  const rows = [
    row({ category: "refund", gross: -500, fee: 0, amount: -500 }),
    row({ category: "charge", gross: 10000, fee: 320, amount: 9680 }),
    row({ category: "risk_reserved_funds", gross: 65, amount: 65 }),
    row({ category: "charge", gross: 2000, fee: 88, amount: 1912 }),
    row({ amount: 100, gross: 100 }),
    row({ category: "dispute", gross: -5000, fee: 1500, amount: -6500, duplicate: true }),
  ];

  it("totals the included rows by type in a fixed order, unknown and missing types as other", () => {
    const summary = payoutSummary(
      rows,
      initialChoices(rows, () => 0),
    );
    expect(summary.lines).toEqual([
      { type: "charge", totals: { count: 2, gross: 12000, fee: 408, net: 11592 } },
      { type: "refund", totals: { count: 1, gross: -500, fee: 0, net: -500 } },
      { type: "other", totals: { count: 2, gross: 165, fee: 0, net: 165 } },
    ]);
    expect(summary.total).toEqual({ count: 5, gross: 11665, fee: 408, net: 11257 });
  });

  it("follows the inclusion", () => {
    const choices = withIncluded(
      withIncluded(
        initialChoices(rows, () => 0),
        5,
        6,
        true,
      ),
      0,
      5,
      false,
    );
    const summary = payoutSummary(rows, choices);
    expect(summary.lines.map((line) => line.type)).toEqual(["dispute"]);
    expect(summary.total).toEqual({ count: 1, gross: -5000, fee: 1500, net: -6500 });
  });
});

describe("commitRows", () => {
  it("sends every row with its choice; skipped rows too, null for no category, the rule refusal only when set", () => {
    const choices = withAutoSplitDismissed(
      withCategory(
        initialChoices(bankRows, () => 0),
        0,
        12,
      ),
      2,
    );
    const sent = commitRows(bankRows, choices, false);
    expect(sent).toHaveLength(5);
    expect(sent[0]).toEqual({
      date: "2024-01-05",
      description: "plain",
      amount: -450,
      hash: "h",
      contra_account_id: 12,
      skip: false,
      learn: true,
    });
    expect(sent[2]).toEqual({
      date: "2024-01-05",
      description: "split rule",
      amount: -450,
      hash: "h",
      contra_account_id: null,
      skip: false,
      no_auto_rule: true,
    });
    expect(sent[4]).toMatchObject({ contra_account_id: null, skip: true });
    expect(sent[4]).not.toHaveProperty("no_auto_rule");
    expect(sent[0]).not.toHaveProperty("gross");
  });

  it("learns only from a category the user chose for that one row, and the last choice wins", () => {
    const start = initialChoices(bankRows, (r) => suggestedCategory(r, 0));
    const cases: { name: string; choices: typeof start; learnt: number[] }[] = [
      // The rule's and the fuzzy match's suggestions are not the user's choice.
      { name: "suggestions only", choices: start, learnt: [] },
      { name: "one row chosen", choices: withCategory(start, 3, 52), learnt: [3] },
      { name: "chosen, then set to none", choices: withCategory(withCategory(start, 0, 9), 0, 0), learnt: [] },
      { name: "set all after a choice", choices: withCategories(withCategory(start, 0, 9), bankRows, () => 6), learnt: [] },
      {
        name: "a choice after set all",
        choices: withCategory(
          withCategories(start, bankRows, () => 6),
          1,
          7,
        ),
        learnt: [1],
      },
      // A skipped row commits nothing to learn from, but keeps its mark for when it is included again.
      { name: "chosen on a skipped row", choices: withCategory(start, 4, 9), learnt: [4] },
    ];
    for (const c of cases) {
      const sent = commitRows(bankRows, c.choices, false);
      const learnt = sent.flatMap((r, i) => (r.learn ? [i] : []));
      expect(learnt, c.name).toEqual(c.learnt);
    }
    // A paired row names no category, so there is nothing to learn.
    const paired = withCategory(
      initialChoices(cardRows, () => 0),
      0,
      9,
    );
    expect(commitRows(cardRows, paired, false)[0]).not.toHaveProperty("learn");
  });

  it("payout rows carry gross and fee, 0 when the preview left them out, and echo a currency the preview showed", () => {
    const rows = [row({ gross: 10000, fee: 320, amount: 9680, currency: "chf" }), row({ gross: 500, amount: 500 })];
    const sent = commitRows(
      rows,
      initialChoices(rows, () => 4),
      true,
    );
    expect(sent.map(({ gross, fee, contra_account_id }) => ({ gross, fee, contra_account_id }))).toEqual([
      { gross: 10000, fee: 320, contra_account_id: 4 },
      { gross: 500, fee: 0, contra_account_id: 4 },
    ]);
    expect(sent.map((r) => r.currency)).toEqual(["chf", undefined]);
  });

  it("echoes a bank download's transaction id, skipped rows too, and adds none to other rows", () => {
    const rows = [row({ fitid: "20240105-1" }), row({ fitid: "20240105-2", duplicate: true }), row()];
    const sent = commitRows(
      rows,
      initialChoices(rows, () => 0),
      false,
    );
    expect(sent.map(({ fitid, skip }) => ({ fitid, skip }))).toEqual([
      { fitid: "20240105-1", skip: false },
      { fitid: "20240105-2", skip: true },
      { fitid: undefined, skip: false },
    ]);
    expect(sent[2]).not.toHaveProperty("fitid");
  });
});

describe("leavesUncategorized", () => {
  const rows = [row(), row({ duplicate: true })];
  const cases = [
    { name: "an included row without a category", categories: [0, 0], leaves: true },
    { name: "only an excluded row without a category", categories: [5, 0], leaves: false },
    { name: "every row has a category", categories: [5, 6], leaves: false },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const choices = initialChoices(rows, (r) => c.categories[rows.indexOf(r)]!);
      expect(leavesUncategorized(commitRows(rows, choices, false))).toBe(c.leaves);
    });
  }
});

describe("column mapping", () => {
  const mapping = (fields: Partial<ColumnMapping>): ColumnMapping => ({
    date_col: "Date",
    desc_col: "Description",
    amount_col: "",
    debit_col: "",
    credit_col: "",
    ...fields,
  });

  const modes = [
    { name: "debit and credit, no amount", fields: { debit_col: "Debit", credit_col: "Credit" }, mode: "debitCredit" },
    { name: "amount with debit and credit", fields: { amount_col: "Amount", debit_col: "Debit", credit_col: "Credit" }, mode: "single" },
    { name: "debit only", fields: { debit_col: "Debit" }, mode: "single" },
    { name: "nothing found", fields: {}, mode: "single" },
  ];
  for (const c of modes) {
    it(`starts in ${c.mode} mode: ${c.name}`, () => {
      expect(initialAmountMode(mapping(c.fields))).toBe(c.mode);
    });
  }

  const sent = [
    {
      name: "single column sends only the amount",
      fields: { amount_col: "Amount", debit_col: "Debit", credit_col: "Credit" },
      mode: "single" as const,
      columns: { date_col: "Date", desc_col: "Description", amount_col: "Amount" },
    },
    {
      name: "debit and credit send only those",
      fields: { amount_col: "Amount", debit_col: "Debit", credit_col: "Credit" },
      mode: "debitCredit" as const,
      columns: { date_col: "Date", desc_col: "Description", debit_col: "Debit", credit_col: "Credit" },
    },
    { name: "no amount column chosen", fields: { debit_col: "Debit", credit_col: "Credit" }, mode: "single" as const, columns: null },
    { name: "credit missing", fields: { debit_col: "Debit" }, mode: "debitCredit" as const, columns: null },
    { name: "date missing", fields: { date_col: "", amount_col: "Amount" }, mode: "single" as const, columns: null },
    { name: "description missing", fields: { desc_col: "", amount_col: "Amount" }, mode: "single" as const, columns: null },
  ];
  for (const c of sent) {
    it(c.name, () => {
      expect(mappedColumns(mapping(c.fields), c.mode)).toEqual(c.columns);
    });
  }

  // The remembered mapping comes back as the next file's mapping: it must restore the mode the user chose,
  // not the columns the server merely guessed.
  it("remembers the columns previewed with, in the mode they were chosen", () => {
    const headers = ["Date", "Description", "Amount", "Debit", "Credit"];
    const guessed = mapping({ amount_col: "Amount", debit_col: "Debit", credit_col: "Credit" });
    for (const mode of ["single", "debitCredit"] as const) {
      const remembered = commitMapping(headers, mappedColumns(guessed, mode)!, "dmy");
      expect(remembered.headers).toEqual(headers);
      expect(remembered.date_format).toBe("dmy");
      expect(initialAmountMode(remembered)).toBe(mode);
      expect(mappedColumns(remembered, mode)).toEqual(mappedColumns(guessed, mode));
    }
    expect(commitMapping(headers, mappedColumns(guessed, "single")!, "auto")).toEqual({
      headers,
      date_col: "Date",
      desc_col: "Description",
      amount_col: "Amount",
      debit_col: "",
      credit_col: "",
      date_format: "auto",
    });
  });
});

describe("earliestDate", () => {
  it("finds the earliest date whatever the file order, and none for no rows", () => {
    const dated = (dates: string[]) => dates.map((date) => row({ date }));
    expect(earliestDate(dated(["2026-10-13", "2026-10-02", "2026-10-09"]))).toBe("2026-10-02");
    expect(earliestDate(dated(["2026-01-01", "2026-03-01"]))).toBe("2026-01-01");
    expect(earliestDate([])).toBe("");
  });
});

describe("paging", () => {
  it("250 rows make pages of 100, 100 and 50", () => {
    expect(pageCount(250)).toBe(3);
    expect([1, 2, 3].map((page) => pageBounds(page, 250))).toEqual([
      { from: 0, to: 100 },
      { from: 100, to: 200 },
      { from: 200, to: 250 },
    ]);
  });

  it("an empty preview has one empty page; 100 rows fill exactly one", () => {
    expect(pageCount(0)).toBe(1);
    expect(pageBounds(1, 0)).toEqual({ from: 0, to: 0 });
    expect(pageCount(100)).toBe(1);
    expect(pageCount(101)).toBe(2);
  });
});

describe("import accounts", () => {
  function account(id: number, account_type: Account["account_type"], fields: Partial<Account> = {}): Account {
    const stamp = "2026-01-01 00:00:00";
    return {
      id,
      code: String(1000 + id),
      name: `A${id}`,
      account_type,
      parent_id: null,
      placeholder: false,
      active: true,
      balance: 0,
      created_at: stamp,
      updated_at: stamp,
      ...fields,
    };
  }
  const accounts = [
    account(1, "asset"),
    account(2, "liability"),
    account(3, "expense"),
    account(4, "asset", { placeholder: true }),
    account(5, "asset", { active: false }),
    account(6, "equity"),
  ];

  it("offers only the bank, card and clearing accounts that can hold lines", () => {
    expect(importAccounts(accounts).map((a) => a.id)).toEqual([1, 2]);
  });

  it("preselects the account of the newest import of the format, when it can still be chosen", () => {
    const item = (id: number, format: ImportListItem["format"], account_id: number): ImportListItem => ({
      id,
      filename: "f.csv",
      account_id,
      account_name: "",
      format,
      row_count: 1,
      imported_at: "2026-01-01 00:00:00",
      entries: 1,
      reconciled_lines: 0,
    });
    const choosable = importAccounts(accounts);
    const history = [item(9, "chase_credit", 2), item(8, "chase_checking", 1), item(7, "chase_checking", 2)];
    const cases: { name: string; imports: ImportListItem[]; format: ImportListItem["format"]; want: number }[] = [
      { name: "newest of the format", imports: history, format: "chase_checking", want: 1 },
      { name: "order of the list does not matter", imports: [...history].reverse(), format: "chase_checking", want: 1 },
      { name: "other format", imports: history, format: "chase_credit", want: 2 },
      { name: "never imported", imports: history, format: "ofx", want: 0 },
      { name: "account no longer choosable", imports: [item(3, "generic", 5)], format: "generic", want: 0 },
    ];
    for (const c of cases) expect(lastUsedAccount(c.imports, c.format, choosable), c.name).toBe(c.want);
  });
});
