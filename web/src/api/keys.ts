// Every query key of the client, so a change can name exactly what it makes stale.
export const queryKeys = {
  company: ["company"],
  uncategorizedCount: ["uncategorized-count"],
  accounts: ["accounts"],
  dashboard: ["dashboard"],
  pnl: ["pnl"],
  balanceSheet: ["balance-sheet"],
  forecast: ["forecast"],
} as const;
