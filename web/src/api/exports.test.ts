import { describe, expect, it } from "vitest";
import type { LedgerQuery } from "./accounts";
import { csvUrls, yearEndPath } from "./exports";

describe("csvUrls.ledger", () => {
  const screen: LedgerQuery = { page: 3, per_page: 50, sort: "asc" };
  const cases = [
    { name: "no filters", query: screen, url: "/api/accounts/7/ledger.csv?sort=asc" },
    {
      name: "every filter, without the page",
      query: { ...screen, from: "2026-01-01", to: "2026-03-31", memo: "A&B = 50%", amount: -1250, sort: "desc" as const },
      url: "/api/accounts/7/ledger.csv?from=2026-01-01&to=2026-03-31&memo=A%26B+%3D+50%25&amount=-1250&sort=desc",
    },
    {
      name: "an empty memo is no filter",
      query: { ...screen, memo: "", to: "2026-12-31" },
      url: "/api/accounts/7/ledger.csv?to=2026-12-31&sort=asc",
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(csvUrls.ledger(7, c.query)).toBe(c.url));
  }
});

describe("report file addresses", () => {
  const range = { from: "2026-01-15", to: "2026-06-14" };
  const cases = [
    { url: csvUrls.pnl(range), want: "/api/reports/pnl.csv?from=2026-01-15&to=2026-06-14" },
    { url: csvUrls.pnlByMonth(range), want: "/api/reports/pnl-by-month.csv?from=2026-01-15&to=2026-06-14" },
    { url: csvUrls.balanceSheet("2026-12-31"), want: "/api/reports/balance-sheet.csv?as_of=2026-12-31" },
    { url: csvUrls.trialBalance("2026-12-31"), want: "/api/reports/trial-balance.csv?as_of=2026-12-31" },
    { url: csvUrls.chartOfAccounts(), want: "/api/accounts.csv" },
    { url: yearEndPath(2026), want: "/export/year-end?year=2026" },
  ];
  for (const c of cases) {
    it(c.want, () => expect(c.url).toBe(c.want));
  }
});
