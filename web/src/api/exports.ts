// The reports as files: addresses of the CSV downloads, which the browser fetches itself through a link
// (the server names the file), and the year-end pack, fetched here so the screen can show it is busy.
import { useMutation } from "@tanstack/react-query";
import type { LedgerQuery } from "./accounts";
import { requestFile } from "./client";
import { withQuery } from "./query";
import type { DateRange } from "../lib/dates";
import { downloadName } from "../lib/books";
import { saveDownload } from "../lib/download";

// Whatever the server's header says, the pack is a zip.
const yearEndFallbackName = "year-end.zip";

const apiRoot = "/api";

function rangeQuery(range: DateRange) {
  return { from: range.from, to: range.to };
}

export const csvUrls = {
  pnl: (range: DateRange) => withQuery(`${apiRoot}/reports/pnl.csv`, rangeQuery(range)),
  pnlByMonth: (range: DateRange) => withQuery(`${apiRoot}/reports/pnl-by-month.csv`, rangeQuery(range)),
  balanceSheet: (asOf: string) => withQuery(`${apiRoot}/reports/balance-sheet.csv`, { as_of: asOf }),
  trialBalance: (asOf: string) => withQuery(`${apiRoot}/reports/trial-balance.csv`, { as_of: asOf }),
  chartOfAccounts: () => `${apiRoot}/accounts.csv`,
  // The screen's filters and order, but every matching line: the file has no pages.
  ledger: (accountId: number, query: LedgerQuery) =>
    withQuery(`${apiRoot}/accounts/${accountId}/ledger.csv`, {
      from: query.from,
      to: query.to,
      memo: query.memo,
      amount: query.amount,
      sort: query.sort,
    }),
};

export function yearEndPath(year: number): string {
  return withQuery("/export/year-end", { year });
}

export async function downloadYearEndPack(year: number): Promise<void> {
  const file = await requestFile(yearEndPath(year));
  saveDownload(file.blob, downloadName(file.disposition, yearEndFallbackName));
}

// The pack changes nothing on the server, so nothing reloads.
export function useDownloadYearEndPack() {
  return useMutation({ mutationFn: downloadYearEndPack });
}
