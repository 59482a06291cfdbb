// Every query key of the client: one factory per resource, each key nested general to specific
// (`all` prefixes everything of its resource), so a change can invalidate exactly the prefix it made stale.
import type { AccountFilter, LedgerQuery } from "./accounts";
import type { JournalEntryFilter } from "./journal";
import type { DateRange } from "../lib/dates";

export const companyKeys = {
  all: ["company"] as const,
  info: () => [...companyKeys.all, "info"] as const,
  recentBooks: () => [...companyKeys.all, "recent-books"] as const,
  browse: (dir: string) => [...companyKeys.all, "browse", dir] as const,
};

export const accountKeys = {
  all: ["accounts"] as const,
  lists: () => [...accountKeys.all, "list"] as const,
  list: (filter: AccountFilter) => [...accountKeys.lists(), filter] as const,
  details: () => [...accountKeys.all, "detail"] as const,
  detail: (id: number) => [...accountKeys.details(), id] as const,
  ledgers: () => [...accountKeys.all, "ledger"] as const,
  ledger: (id: number, query: LedgerQuery) => [...accountKeys.ledgers(), id, query] as const,
};

export const journalKeys = {
  all: ["journal-entries"] as const,
  lists: () => [...journalKeys.all, "list"] as const,
  list: (filter: JournalEntryFilter) => [...journalKeys.lists(), filter] as const,
  details: () => [...journalKeys.all, "detail"] as const,
  detail: (id: number) => [...journalKeys.details(), id] as const,
};

// Lines already on a category, found by account and memo.
export const journalLineKeys = {
  all: ["journal-lines"] as const,
  search: (accountId: number, memo: string) => [...journalLineKeys.all, "search", accountId, memo] as const,
};

export const reconciliationKeys = {
  all: ["reconciliations"] as const,
  detail: (id: number) => [...reconciliationKeys.all, id] as const,
  lists: () => [...reconciliationKeys.all, "list"] as const,
  list: (accountId: number) => [...reconciliationKeys.lists(), accountId] as const,
};

export const reportKeys = {
  all: ["reports"] as const,
  pnl: (range: DateRange) => [...reportKeys.all, "pnl", range.from, range.to] as const,
  balanceSheet: (asOf: string) => [...reportKeys.all, "balance-sheet", asOf] as const,
  trialBalance: (asOf: string) => [...reportKeys.all, "trial-balance", asOf] as const,
  pnlByMonth: (range: DateRange) => [...reportKeys.all, "pnl-by-month", range.from, range.to] as const,
  dashboard: () => [...reportKeys.all, "dashboard"] as const,
};

// The open book's own settings, one text per key.
export const settingKeys = {
  all: ["settings"] as const,
  detail: (key: string) => [...settingKeys.all, key] as const,
};

// Past imports, with what the book still holds of each.
export const importKeys = {
  all: ["imports"] as const,
  list: () => [...importKeys.all, "list"] as const,
};

export const forecastKeys = {
  all: ["forecast"] as const,
  days: (days: number) => [...forecastKeys.all, days] as const,
};

export const ruleKeys = {
  all: ["rules"] as const,
  list: () => [...ruleKeys.all, "list"] as const,
};

// The queue, and what the rules and the memo history suggest for it.
export const uncategorizedKeys = {
  all: ["uncategorized"] as const,
  list: () => [...uncategorizedKeys.all, "list"] as const,
  count: () => [...uncategorizedKeys.all, "count"] as const,
  suggestions: () => [...uncategorizedKeys.all, "suggestions"] as const,
  fuzzySuggestions: () => [...uncategorizedKeys.all, "fuzzy-suggestions"] as const,
  smartBatch: () => [...uncategorizedKeys.all, "smart-batch"] as const,
};

// What any change to journal lines makes stale besides the journal entries themselves (each change
// names the entries it touched): balances and ledgers, open reconciliations, the statements and the
// dashboard, the forecast, the queue (the lines on the uncategorized account) with the suggestions drawn
// from the memo history, line searches, and the past imports' counts of entries and reconciled lines.
export const lineFigureKeys = [
  accountKeys.all,
  reconciliationKeys.all,
  reportKeys.all,
  forecastKeys.all,
  uncategorizedKeys.all,
  journalLineKeys.all,
  importKeys.all,
] as const;
