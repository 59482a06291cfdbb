// The profit and loss statement for a period, remembered between visits, as totals with their PDF or month by
// month, each with its CSV.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { companyQuery } from "../api/company";
import { csvUrls } from "../api/exports";
import { pnlByMonthQuery, pnlQuery } from "../api/reports";
import { CsvLink } from "../components/CsvLink";
import { DateRange } from "../components/DateRange";
import { PageHeading } from "../components/PageHeading";
import { PdfButton } from "../components/PdfButton";
import { PnLMonthTable } from "../components/PnLMonthTable";
import { StatementView } from "../components/StatementView";
import type { DateRange as Range } from "../lib/dates";
import { downloadStatementPdf } from "../lib/pdf";
import { pnlFileName, pnlRangeFrom, pnlRangeStorageKey, pnlStatement } from "../lib/statements";

type View = "totals" | "months";

const viewLabels: Readonly<Record<View, string>> = { totals: "Totals", months: "By month" };

export function ProfitAndLossPage() {
  const [range, setRange] = useState(() => pnlRangeFrom(localStorage.getItem(pnlRangeStorageKey), new Date()));
  const [view, setView] = useState<View>("totals");
  const byMonth = view === "months";
  // Only the view on screen is asked for.
  const rangeSet = range.from !== "" && range.to !== "";
  const report = useQuery({ ...pnlQuery(range), enabled: rangeSet && !byMonth });
  const monthReport = useQuery({ ...pnlByMonthQuery(range), enabled: rangeSet && byMonth });
  const company = useQuery(companyQuery());

  function changeRange(next: Range) {
    setRange(next);
    localStorage.setItem(pnlRangeStorageKey, JSON.stringify(next));
  }

  const data = byMonth ? undefined : report.data;
  const months = byMonth ? monthReport.data : undefined;
  const statement = data && pnlStatement(data);
  const businessName = company.data?.business_name ?? "";
  // The file is named after the business, so the export waits for its name (or its failure).
  const ready = !company.isPending;
  const shown = data ?? months;
  const ledgerQuery = shown && new URLSearchParams({ from: shown.from, to: shown.to });
  const linkOf = (id: number) => `/accounts/${id}/ledger?${ledgerQuery}`;
  const error = byMonth ? monthReport.error : report.error;

  return (
    <div>
      <div className="flex items-start justify-between">
        <PageHeading>Profit &amp; Loss</PageHeading>
        <div className="flex items-center gap-3">
          {shown && <CsvLink href={byMonth ? csvUrls.pnlByMonth(shown) : csvUrls.pnl(shown)} />}
          {!byMonth && (
            <PdfButton
              onExport={
                data && statement && ready ? () => downloadStatementPdf(statement, businessName, pnlFileName(businessName, data)) : null
              }
            />
          )}
        </div>
      </div>
      <div className="mb-6 flex flex-wrap items-center gap-4">
        <DateRange value={range} onChange={changeRange} />
        <div className="flex gap-1" role="group" aria-label="View">
          {(Object.keys(viewLabels) as View[]).map((v) => (
            <button
              key={v}
              type="button"
              aria-pressed={view === v}
              onClick={() => setView(v)}
              className={`rounded-full px-3 py-1 text-sm ${view === v ? "bg-orange-600 text-white" : "bg-stone-200 hover:bg-stone-300"}`}
            >
              {viewLabels[v]}
            </button>
          ))}
        </div>
      </div>
      {error && <p className="text-sm text-red-600">{error.message}</p>}
      {statement && ledgerQuery && <StatementView statement={statement} linkOf={linkOf} />}
      {months && <PnLMonthTable report={months} linkOf={linkOf} />}
    </div>
  );
}
