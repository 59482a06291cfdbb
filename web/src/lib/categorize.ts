// What the categorizing screens work out for their rows before anything is sent.
import type { CategorizeSuggestions, FuzzySuggestion, TransferHint } from "../api/uncategorized";
import { memoKey } from "./memo";

export interface RowSuggestion {
  // The account the book's history used last for the memo.
  exactId: number | undefined;
  fuzzy: FuzzySuggestion | undefined;
  // What the row starts with: the exact suggestion, else the fuzzy one, when it is on offer; else 0.
  preselected: number;
}

export function rowSuggestion(
  memo: string,
  exact: CategorizeSuggestions | undefined,
  fuzzy: Readonly<Record<string, FuzzySuggestion>> | undefined,
  offered: ReadonlySet<number>,
): RowSuggestion {
  const key = memoKey(memo);
  const exactId = exact?.[key];
  const fuzzyMatch = fuzzy?.[key];
  const candidates = [exactId, fuzzyMatch?.account_id];
  const preselected = candidates.find((id) => id !== undefined && offered.has(id)) ?? 0;
  return { exactId, fuzzy: fuzzyMatch, preselected };
}

// The user's choice when there is one, clearing included; else what the row started with.
export function chosenAccount<K>(choices: ReadonlyMap<K, number>, key: K, preselected: number): number {
  return choices.get(key) ?? preselected;
}

// Where the other half of a queue line's transfer is: money in came from the other account, money out went to it.
export function transferHintText(amount: number, hint: TransferHint): string {
  return `Transfer ${amount > 0 ? "from" : "to"} ${hint.account_name} (${hint.date})`;
}

// The word for a count: "1 transaction", "2 transactions".
export function plural(count: number, word: string): string {
  return count === 1 ? word : `${word}s`;
}

// A similarity of 0 to 1 as a whole per cent.
export function wholePercent(score: number): number {
  return Math.round(score * 100);
}

// Each line once, in first-seen order: an entry of more than two lines lists its line more than once.
export function distinctLineIds(rows: readonly { line_id: number }[]): number[] {
  return [...new Set(rows.map((row) => row.line_id))];
}

// The choices with every one of `lineIds` given `accountId`.
export function withChoice(choices: ReadonlyMap<number, number>, lineIds: readonly number[], accountId: number): Map<number, number> {
  return new Map([...choices, ...lineIds.map((id) => [id, accountId] as const)]);
}

// The map without the entries of `ids`: what is kept of a line once it is saved.
export function without<V>(map: ReadonlyMap<number, V>, ids: readonly number[]): Map<number, V> {
  const left = new Map(map);
  for (const id of ids) left.delete(id);
  return left;
}

// The category that every one of the rows has, else 0.
export function sharedCategory<K>(keys: readonly K[], categoryOf: (key: K) => number): number {
  const categories = new Set(keys.map(categoryOf));
  return categories.size === 1 ? ([...categories][0] ?? 0) : 0;
}

// A key of its own for every row: a line listed twice is told apart by its place among its copies.
export function rowKeys(rows: readonly { line_id: number }[]): string[] {
  const seen = new Map<number, number>();
  return rows.map(({ line_id }) => {
    const copy = seen.get(line_id) ?? 0;
    seen.set(line_id, copy + 1);
    return `${line_id}-${copy}`;
  });
}
