import { describe, expect, it } from "vitest";
import type { Rule } from "../api/rules";
import { filterRules, ruleAccountName, splitPartLabel, utcTimestamp } from "./rules";

function rule(id: number, fields: Partial<Rule>): Rule {
  return {
    id,
    normalized_memo: "",
    vendor_key: "",
    rule_type: "single",
    account_id: null,
    hit_count: 0,
    last_matched_at: null,
    created_at: "2024-01-01 00:00:00",
    updated_at: "2024-01-01 00:00:00",
    ...fields,
  };
}

const rules = [
  rule(1, { normalized_memo: "SQ *BLUE BOTTLE COFFEE", account_id: 5, account_name: "Meals & Entertainment" }),
  rule(2, {
    normalized_memo: "Home Depot #0412",
    rule_type: "split",
    splits: [
      { account_id: 6, account_name: "Office Supplies", percent: 6000 },
      { account_id: 7, percent: 4000 },
    ],
  }),
  rule(3, { normalized_memo: "ACME PAYROLL|PAYROLL", account_id: 9 }),
];

describe("filterRules", () => {
  const cases = [
    { name: "empty search keeps all", search: "", ids: [1, 2, 3] },
    { name: "pattern, any letter case", search: "blue bottle", ids: [1] },
    { name: "single rule's account", search: "ENTERTAIN", ids: [1] },
    { name: "a split part's account", search: "office", ids: [2] },
    { name: "surrounding blanks ignored", search: "  payroll ", ids: [3] },
    { name: "nothing matches", search: "zzz", ids: [] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(filterRules(rules, c.search).map((r) => r.id)).toEqual(c.ids);
    });
  }
});

describe("rule labels", () => {
  it("names a single rule's account, or says it is unknown", () => {
    expect(ruleAccountName(rules[0]!)).toBe("Meals & Entertainment");
    expect(ruleAccountName(rules[2]!)).toBe("Unknown account");
  });

  const parts = [
    { part: { account_id: 6, account_name: "Office Supplies", percent: 6000 }, label: "Office Supplies (60%)" },
    { part: { account_id: 7, percent: 4000 }, label: "Account #7 (40%)" },
    { part: { account_id: 8, account_name: "Travel", percent: 3333 }, label: "Travel (33%)" },
    { part: { account_id: 8, account_name: "Travel", percent: 6667 }, label: "Travel (67%)" },
  ];
  for (const c of parts) {
    it(`labels a split part ${c.label}`, () => {
      expect(splitPartLabel(c.part)).toBe(c.label);
    });
  }
});

describe("utcTimestamp", () => {
  it("reads the database time as UTC", () => {
    expect(utcTimestamp("2024-03-05 23:30:00")?.toISOString()).toBe("2024-03-05T23:30:00.000Z");
  });

  it("never matched, or unreadable, is null", () => {
    expect(utcTimestamp(null)).toBeNull();
    expect(utcTimestamp("soon")).toBeNull();
  });
});
