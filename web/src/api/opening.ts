// Opening balances: posted against the opening balance equity account, which is made when the book has none.
import { queryOptions } from "@tanstack/react-query";
import { createAccount, listAccounts, type Account } from "./accounts";
import { createJournalEntry, listJournalEntries, type JournalEntry } from "./journal";
import { journalKeys, lineFigureKeys } from "./keys";
import { useChange } from "./query-client";
import { openingEntry, openingEquityCode, openingEquityName } from "../lib/opening";

// Enough entries on the equity account to see every account's opening.
const equityEntriesPage = 1000;

export interface OpeningBalance {
  accountId: number;
  // Raw cents: debits minus credits.
  raw: number;
  date: string;
}

export function openingEquity(accounts: readonly Account[]): Account | undefined {
  return accounts.find((account) => account.code === openingEquityCode);
}

// The equity account's id, made as "Opening Balance Equity" when the book lacks code 3000; used as it is otherwise.
async function openingEquityId(): Promise<number> {
  const found = openingEquity(await listAccounts());
  if (found) return found.id;
  const made = await createAccount({ code: openingEquityCode, name: openingEquityName, account_type: "equity", placeholder: false });
  return made.id;
}

// One entry per balance that is not zero, in the order given; answers the entries posted.
export async function postOpeningBalances(balances: readonly OpeningBalance[]): Promise<JournalEntry[]> {
  const equityId = await openingEquityId();
  const posted: JournalEntry[] = [];
  for (const { accountId, raw, date } of balances) {
    const entry = openingEntry(accountId, equityId, raw, date);
    if (entry) posted.push(await createJournalEntry(entry));
  }
  return posted;
}

// The entries on the equity account, where every opening balance has a line.
export function equityEntriesQuery(equityId: number) {
  const filter = { account_id: equityId, per_page: equityEntriesPage };
  return queryOptions({ queryKey: journalKeys.list(filter), queryFn: () => listJournalEntries(filter), enabled: equityId !== 0 });
}

// New entries, and maybe the new equity account (the account lists are among the line figures).
export function usePostOpeningBalances(onDone?: (posted: JournalEntry[]) => void) {
  return useChange(postOpeningBalances, [...lineFigureKeys, journalKeys.lists()], onDone);
}
