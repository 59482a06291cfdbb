import { describe, expect, it } from "vitest";
import type { CategorizeSuggestions, FuzzySuggestion } from "../api/uncategorized";
import {
  chosenAccount,
  distinctLineIds,
  plural,
  rowKeys,
  rowSuggestion,
  sharedCategory,
  transferHintText,
  wholePercent,
  withChoice,
  without,
} from "./categorize";

const fuzzy = (account_id: number): FuzzySuggestion => ({
  account_id,
  account_name: "Meals",
  rule_id: 1,
  score: 0.62,
  matched_memo: "BLUE BOTTLE",
});

describe("rowSuggestion", () => {
  const offered = new Set([5, 6, 7]);
  interface Case {
    name: string;
    memo: string;
    exact: CategorizeSuggestions | undefined;
    fuzzy: Record<string, FuzzySuggestion> | undefined;
    preselected: number;
  }
  const cases: Case[] = [
    {
      name: "the exact suggestion comes first, looked up by the memo's key",
      memo: "SQ *BLUE BOTTLE COFFEE 03/14",
      exact: { "SQ *BLUE BOTTLE COFFEE": 5 },
      fuzzy: { "SQ *BLUE BOTTLE COFFEE": fuzzy(6) },
      preselected: 5,
    },
    { name: "else the fuzzy one", memo: "BLUE BOTTLE 03/14", exact: { OTHER: 5 }, fuzzy: { "BLUE BOTTLE": fuzzy(6) }, preselected: 6 },
    {
      name: "an exact account no longer offered gives way to the fuzzy one",
      memo: "BLUE",
      exact: { BLUE: 99 },
      fuzzy: { BLUE: fuzzy(7) },
      preselected: 7,
    },
    { name: "nothing offered", memo: "BLUE", exact: { BLUE: 99 }, fuzzy: { BLUE: fuzzy(98) }, preselected: 0 },
    { name: "suggestions not loaded yet", memo: "BLUE", exact: undefined, fuzzy: undefined, preselected: 0 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(rowSuggestion(c.memo, c.exact, c.fuzzy, offered).preselected).toBe(c.preselected);
    });
  }

  it("keeps both suggestions for marking the choice", () => {
    const s = rowSuggestion("BLUE", { BLUE: 99 }, { BLUE: fuzzy(7) }, offered);
    expect(s.exactId).toBe(99);
    expect(s.fuzzy?.account_id).toBe(7);
  });
});

describe("chosenAccount", () => {
  it("never lets the preselection overwrite the user's choice, clearing included", () => {
    const choices = new Map([
      [1, 8],
      [2, 0],
    ]);
    expect(chosenAccount(choices, 1, 5)).toBe(8);
    expect(chosenAccount(choices, 2, 5)).toBe(0);
    expect(chosenAccount(choices, 3, 5)).toBe(5);
  });
});

describe("withChoice and without", () => {
  it("sets a choice on each line given and drops the lines saved, leaving the others as they were", () => {
    const before = new Map([
      [1, 10],
      [2, 20],
    ]);
    const chosen = withChoice(before, [2, 3], 30);
    expect([...chosen]).toEqual([
      [1, 10],
      [2, 30],
      [3, 30],
    ]);
    expect([...without(chosen, [1, 3, 4])]).toEqual([[2, 30]]);
    expect([...before]).toEqual([
      [1, 10],
      [2, 20],
    ]);
  });
});

describe("sharedCategory", () => {
  const categories = new Map([
    [1, 5],
    [2, 5],
    [3, 6],
    [4, 0],
  ]);
  const categoryOf = (id: number) => categories.get(id) ?? 0;
  const cases = [
    { name: "all the same", ids: [1, 2], shared: 5 },
    { name: "different ones", ids: [1, 3], shared: 0 },
    { name: "one without", ids: [1, 4], shared: 0 },
    { name: "no rows", ids: [], shared: 0 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(sharedCategory(c.ids, categoryOf)).toBe(c.shared);
    });
  }
});

describe("small texts and counts", () => {
  it("pluralizes all counts but one", () => {
    expect([0, 1, 2].map((n) => plural(n, "transaction"))).toEqual(["transactions", "transaction", "transactions"]);
  });

  it("rounds a score to a whole per cent", () => {
    expect([0.4, 0.625, 0.999, 1].map(wholePercent)).toEqual([40, 63, 100, 100]);
  });

  it("counts a line listed twice once, and keys each of its rows apart", () => {
    const rows = [{ line_id: 3 }, { line_id: 1 }, { line_id: 3 }];
    expect(distinctLineIds(rows)).toEqual([3, 1]);
    expect(rowKeys(rows)).toEqual(["3-0", "1-0", "3-1"]);
  });

  it("names the other account of a transfer by the way the money went", () => {
    const hint = { line_id: 9, entry_id: 8, account_id: 3, account_name: "Checking", date: "2024-01-05" };
    expect(transferHintText(50000, hint)).toBe("Transfer from Checking (2024-01-05)");
    expect(transferHintText(-50000, hint)).toBe("Transfer to Checking (2024-01-05)");
  });
});
