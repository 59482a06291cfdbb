// Opening balances: one journal entry per account, against the opening balance equity account.
import type { Account, AccountType } from "../api/accounts";
import type { CreateJournalEntryRequest, JournalEntry } from "../api/journal";
import { nextCode, type CodeRange } from "./picker";

export const openingEquityCode = "3000";
export const openingEquityName = "Opening Balance Equity";
const openingMemo = "Opening balance";

// The kinds of account a business starts with: its bank accounts hold money, its cards owe it.
export type StartingKind = "bank" | "card";

export const startingKinds: Readonly<Record<StartingKind, { type: AccountType; codes: CodeRange; label: string }>> = {
  bank: { type: "asset", codes: { first: 1010, last: 1099 }, label: "Bank account" },
  card: { type: "liability", codes: { first: 2100, last: 2199 }, label: "Credit card" },
};

// The code for a new bank or card account; null when its range is full.
export function startingCode(accounts: readonly Account[], kind: StartingKind): string | null {
  const { type, codes } = startingKinds[kind];
  return nextCode(accounts, type, codes);
}

// The balance as the books store it (debits minus credits) from the amount the user typed: what a bank account
// holds, what a card owes.
export function rawBalance(typed: number, type: AccountType): number {
  return type === "liability" ? -typed : typed;
}

// The entry that opens `accountId` at the raw balance `raw` on `date`; null for a zero balance, which posts nothing.
export function openingEntry(accountId: number, equityId: number, raw: number, date: string): CreateJournalEntryRequest | null {
  if (raw === 0) return null;
  const amount = Math.abs(raw);
  const onAccount = raw > 0 ? { debit: amount, credit: 0 } : { debit: 0, credit: amount };
  const onEquity = { debit: onAccount.credit, credit: onAccount.debit };
  return {
    date,
    memo: openingMemo,
    lines: [
      { account_id: accountId, ...onAccount, memo: "" },
      { account_id: equityId, ...onEquity, memo: "" },
    ],
  };
}

// Whether the entries on the equity account already open `accountId`.
export function hasOpeningEntry(equityEntries: readonly JournalEntry[], accountId: number, equityId: number): boolean {
  return equityEntries.some((entry) => {
    const accounts = new Set((entry.lines ?? []).map((line) => line.account_id));
    return accounts.has(accountId) && accounts.has(equityId);
  });
}

// The day before `date` (YYYY-MM-DD): a statement's opening balance is what the account held before its first row.
export function dayBefore(date: string): string {
  const [year, month, day] = date.split("-").map(Number);
  const before = new Date(Date.UTC(year!, month! - 1, day! - 1));
  return before.toISOString().slice(0, 10);
}
