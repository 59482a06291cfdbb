// The year-end pack for the accountant: a year, its figures to check first, then the zip of every report.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Archive } from "lucide-react";
import { useDownloadYearEndPack } from "../api/exports";
import { journalEntriesQuery } from "../api/journal";
import { balanceSheetQuery, pnlQuery, trialBalanceQuery } from "../api/reports";
import { fieldClass, primaryButton } from "../components/classes";
import { ErrorMessage } from "../components/ErrorMessage";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { StatCard } from "../components/StatCard";
import { netIncomeLabel } from "../lib/statements";
import { defaultExportYear, parseYear, yearEndDate, yearRange } from "../lib/yearEnd";

export function ExportPage() {
  const [now] = useState(() => new Date());
  // One entry is enough to know whether last year has any.
  const lastYearEntries = useQuery(journalEntriesQuery({ ...yearRange(now.getFullYear() - 1), per_page: 1 }));
  const [typed, setTyped] = useState<string | null>(null);
  const offered = lastYearEntries.isPending ? null : defaultExportYear(now, (lastYearEntries.data?.pagination.total ?? 0) > 0);
  const yearText = typed ?? (offered === null ? "" : String(offered));
  const year = parseYear(yearText);

  return (
    <div>
      <PageHeading>Export</PageHeading>
      <label className="mb-6 flex items-center gap-2 text-sm">
        Year:
        <input
          type="text"
          inputMode="numeric"
          aria-label="Year"
          value={yearText}
          onChange={(e) => setTyped(e.target.value)}
          className={`${fieldClass} w-24`}
        />
      </label>
      {year !== null && <YearFigures year={year} />}
      {year !== null && <PackDownload year={year} />}
    </div>
  );
}

function YearFigures({ year }: { year: number }) {
  const pnl = useQuery(pnlQuery(yearRange(year)));
  const balanceSheet = useQuery(balanceSheetQuery(yearEndDate(year)));
  const trialBalance = useQuery(trialBalanceQuery(yearEndDate(year)));
  const sheet = balanceSheet.data;
  const trial = trialBalance.data;

  return (
    <section aria-label={`Figures for ${year}`} className="mb-6 max-w-4xl">
      <ErrorMessage message={(pnl.error ?? balanceSheet.error ?? trialBalance.error)?.message} className="mb-4" />
      <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
        <StatCard label={netIncomeLabel} cents={pnl.data?.net_income} />
        <StatCard label="Total Assets" cents={sheet?.total_assets} />
        <StatCard label="Total Liabilities" cents={sheet?.total_liabilities} />
        <StatCard label="Total Equity" cents={sheet?.total_equity} />
      </div>
      {trial && (
        <p className="mt-4 text-sm">
          {`Trial balance at ${trial.as_of}: `}
          {trial.total_debit === trial.total_credit ? (
            <span className="font-medium text-green-700">balances</span>
          ) : (
            <span className="font-medium text-red-600">
              {"does not balance (debits "}
              <Money cents={trial.total_debit} />
              {", credits "}
              <Money cents={trial.total_credit} />)
            </span>
          )}
        </p>
      )}
    </section>
  );
}

function PackDownload({ year }: { year: number }) {
  const pack = useDownloadYearEndPack();
  return (
    <div>
      <button
        type="button"
        disabled={pack.isPending}
        onClick={() => pack.mutate(year)}
        className={`${primaryButton} flex items-center gap-2`}
      >
        <Archive className="size-4" aria-hidden />
        {pack.isPending ? "Preparing pack..." : "Download year-end pack"}
      </button>
      {pack.isPending && (
        <p role="status" className="mt-2 text-sm text-stone-500">
          {`Gathering every report of ${year}; a large book takes a while.`}
        </p>
      )}
      <ErrorMessage message={pack.error?.message} className="mt-2" />
    </div>
  );
}
