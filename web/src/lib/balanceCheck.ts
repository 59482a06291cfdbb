// Whether a bank download will reconcile: the bank's closing balance against the book's once the file is imported.
import type { AccountType } from "../api/accounts";
import type { ImportPreviewRow } from "../api/imports";
import { formatMoney } from "./money";

const creditNormal: ReadonlySet<AccountType> = new Set(["liability", "equity", "income", "other_income"]);

// An account's raw balance (debits minus credits) from a balance reported with the account type's sign.
export function rawBalance(reported: number, type: AccountType): number {
  return creditNormal.has(type) ? -reported : reported;
}

export interface BalanceCheck {
  // Raw cents, as the file and the book count them.
  statementBalance: number;
  statementDate: string;
  // The book's balance up to the statement date plus the file's new rows up to it.
  afterImport: number;
  // The bank's balance less the book's: 0 when they agree.
  difference: number;
}

// Rows flagged as imported before are in the book already, and rows after the statement date are not in the
// bank's balance; every other row of the file is.
export function balanceCheck(
  statementBalance: number,
  statementDate: string,
  bookBalance: number,
  rows: readonly ImportPreviewRow[],
): BalanceCheck {
  let afterImport = bookBalance;
  for (const row of rows) {
    if (!row.duplicate && row.date <= statementDate) afterImport += row.amount;
  }
  return { statementBalance, statementDate, afterImport, difference: statementBalance - afterImport };
}

export function balanceCheckText({ statementBalance, statementDate, afterImport, difference }: BalanceCheck): string {
  const bank = `the bank's balance of ${formatMoney(statementBalance)} on ${statementDate}`;
  if (difference === 0) return `Balance check: matches ${bank}`;
  return `Balance check: differs by ${formatMoney(Math.abs(difference))} from ${bank} (the book would hold ${formatMoney(afterImport)})`;
}
