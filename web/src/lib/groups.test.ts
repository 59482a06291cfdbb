import { describe, expect, it } from "vitest";
import type { MemoGroup } from "../api/uncategorized";
import { approvalOf, groupCategory, ruleTicks } from "./groups";

function group(normalized_memo: string, source: MemoGroup["suggestion_source"], suggested: number | null, count: number): MemoGroup {
  return {
    normalized_memo,
    suggested_account_id: suggested,
    suggested_account_name: "",
    suggestion_source: source,
    transaction_count: count,
    total_amount: -100 * count,
    sample_memos: [normalized_memo],
    line_ids: [],
  };
}

const groups = [
  group("STARBUCKS", "rule", 5, 4),
  group("SHELL OIL", "history", 6, 3),
  group("ACME", "fuzzy", 7, 2),
  group("MYSTERY", "", null, 1),
];
const offered = new Set([5, 6, 7, 8]);

describe("groupCategory", () => {
  it("takes the suggestion until the user chooses, clearing included", () => {
    const choices = new Map([
      ["SHELL OIL", 8],
      ["ACME", 0],
    ]);
    expect(groups.map((g) => groupCategory(g, choices, offered))).toEqual([5, 8, 0, 0]);
  });

  it("does not take a suggested account that is not on offer", () => {
    expect(groupCategory(group("OLD", "rule", 99, 1), new Map(), offered)).toBe(0);
  });
});

describe("ruleTicks", () => {
  it("ticks only the patterns a rule explains", () => {
    expect([...ruleTicks(groups)]).toEqual(["STARBUCKS"]);
  });
});

describe("approvalOf", () => {
  const category = (g: MemoGroup) => groupCategory(g, new Map([["MYSTERY", 8]]), offered);
  const cases = [
    {
      name: "ticked patterns with a category, their transactions summed",
      ticks: ["STARBUCKS", "ACME"],
      approvals: [
        { normalized_memo: "STARBUCKS", account_id: 5 },
        { normalized_memo: "ACME", account_id: 7 },
      ],
      transactions: 6,
    },
    {
      name: "a ticked pattern without a category is not sent",
      ticks: ["MYSTERY", "NONE"],
      approvals: [{ normalized_memo: "MYSTERY", account_id: 8 }],
      transactions: 1,
    },
    { name: "nothing ticked", ticks: [], approvals: [], transactions: 0 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(approvalOf(groups, new Set(c.ticks), category)).toEqual({ approvals: c.approvals, transactions: c.transactions });
    });
  }

  it("leaves out a ticked pattern whose category was cleared", () => {
    const cleared = (g: MemoGroup) => groupCategory(g, new Map([["STARBUCKS", 0]]), offered);
    expect(approvalOf(groups, new Set(["STARBUCKS"]), cleared)).toEqual({ approvals: [], transactions: 0 });
  });
});
