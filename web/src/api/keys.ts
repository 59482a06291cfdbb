// Every query key of the client, so a change can name exactly what it makes stale.
export const queryKeys = {
  company: ["company"],
  uncategorizedCount: ["uncategorized-count"],
} as const;
