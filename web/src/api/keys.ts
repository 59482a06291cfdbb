// Every query key of the client, so a change can name exactly what it makes stale.
// Each key is a prefix: a screen appends its id or filters, a change invalidates the prefix.
export const queryKeys = {
  company: ["company"],
  uncategorizedCount: ["uncategorized-count"],
  accounts: ["accounts"],
  account: ["account"],
  ledger: ["ledger"],
  journalEntries: ["journal-entries"],
  journalEntry: ["journal-entry"],
  reconciliation: ["reconciliation"],
  recentBooks: ["recent-books"],
  browse: (dir: string) => ["browse", dir] as const,
  dashboard: ["dashboard"],
  pnl: ["pnl"],
  balanceSheet: ["balance-sheet"],
  forecast: ["forecast"],
  uncategorized: ["uncategorized"],
  rules: ["rules"],
  categorizeSuggestions: ["categorize-suggestions"],
  fuzzySuggestions: ["fuzzy-suggestions"],
  smartBatchGroups: ["smart-batch-groups"],
  recategorizeLines: ["recategorize-lines"],
} as const;

// Everything drawn from journal lines: a posted, edited, moved or removed line makes it stale.
export const lineKeys = [
  queryKeys.accounts,
  queryKeys.account,
  queryKeys.ledger,
  queryKeys.journalEntries,
  queryKeys.journalEntry,
  queryKeys.reconciliation,
  queryKeys.uncategorizedCount,
  queryKeys.dashboard,
  queryKeys.pnl,
  queryKeys.balanceSheet,
  queryKeys.forecast,
] as const;

// A line moved to another category also changes the statements, the queue, what the rules
// suggest and, because every such move teaches a rule, the rules themselves.
export const categoryMoveKeys = [
  ...lineKeys,
  queryKeys.rules,
  queryKeys.uncategorized,
  queryKeys.categorizeSuggestions,
  queryKeys.fuzzySuggestions,
  queryKeys.smartBatchGroups,
  queryKeys.recategorizeLines,
] as const;
