// The bank download's closing balance set against the account's book balance once the file's new rows are in.
import { useQuery } from "@tanstack/react-query";
import { ledgerQuery, type Account } from "../../api/accounts";
import type { ImportPreviewRow } from "../../api/imports";
import { balanceCheck, balanceCheckText, rawBalance } from "../../lib/balanceCheck";

interface Props {
  account: Account;
  // Raw cents, as the file gives it.
  statementBalance: number;
  statementDate: string;
  rows: readonly ImportPreviewRow[];
}

export function BalanceCheckNote({ account, statementBalance, statementDate, rows }: Props) {
  // The ledger up to the date totals every line on or before it; one row per page keeps the answer small.
  const ledger = useQuery(ledgerQuery(account.id, { to: statementDate, page: 1, per_page: 1, sort: "asc" }));
  if (!ledger.data) return null;
  const check = balanceCheck(statementBalance, statementDate, rawBalance(ledger.data.filtered_balance, account.account_type), rows);
  const matches = check.difference === 0;
  return (
    <p role="status" className={`mb-3 text-sm ${matches ? "text-green-700" : "text-amber-700"}`}>
      {balanceCheckText(check)}
    </p>
  );
}
