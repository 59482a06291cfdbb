// The rows of a split being written, and when they make a whole split.
import type { SplitLineItem } from "../api/uncategorized";

export interface SplitRow {
  // 0 while none is chosen.
  accountId: number;
  // Cents.
  amount: number;
  memo: string;
}

export const emptySplitRow: SplitRow = { accountId: 0, amount: 0, memo: "" };

// What is left to place: the transaction's size less every row's amount.
export function splitRemaining(transactionAmount: number, rows: readonly SplitRow[]): number {
  return rows.reduce((left, row) => left - row.amount, Math.abs(transactionAmount));
}

// The shares to send, or null while the split cannot be saved: something is left over, a row
// has only one of account and amount, or an amount is not positive. Untouched rows are left out.
export function splitShares(transactionAmount: number, rows: readonly SplitRow[]): SplitLineItem[] | null {
  if (splitRemaining(transactionAmount, rows) !== 0) return null;
  const started = rows.filter((row) => row.accountId !== 0 || row.amount !== 0);
  if (started.length === 0 || started.some((row) => row.accountId === 0 || row.amount <= 0)) return null;
  return started.map((row) => ({ account_id: row.accountId, amount: row.amount, memo: row.memo }));
}
