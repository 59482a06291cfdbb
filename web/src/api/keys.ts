// Every query key of the client, so a change can name exactly what it makes stale.
export const queryKeys = {
  company: ["company"],
  uncategorizedCount: ["uncategorized-count"],
  recentBooks: ["recent-books"],
  browse: (dir: string) => ["browse", dir] as const,
} as const;
