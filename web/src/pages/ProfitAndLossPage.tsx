// The profit and loss statement for a period, remembered between visits, with its PDF.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { companyQuery } from "../api/company";
import { pnlQuery } from "../api/reports";
import { DateRange } from "../components/DateRange";
import { PageHeading } from "../components/PageHeading";
import { PdfButton } from "../components/PdfButton";
import { StatementView } from "../components/StatementView";
import type { DateRange as Range } from "../lib/dates";
import { downloadStatementPdf } from "../lib/pdf";
import { pnlFileName, pnlRangeFrom, pnlRangeStorageKey, pnlStatement } from "../lib/statements";

export function ProfitAndLossPage() {
  const [range, setRange] = useState(() => pnlRangeFrom(localStorage.getItem(pnlRangeStorageKey), new Date()));
  const report = useQuery(pnlQuery(range));
  const company = useQuery(companyQuery());

  function changeRange(next: Range) {
    setRange(next);
    localStorage.setItem(pnlRangeStorageKey, JSON.stringify(next));
  }

  const data = report.data;
  const statement = data && pnlStatement(data);
  const businessName = company.data?.business_name ?? "";
  // The file is named after the business, so the export waits for its name (or its failure).
  const ready = !company.isPending;
  const ledgerQuery = data && new URLSearchParams({ from: data.from, to: data.to });

  return (
    <div>
      <div className="flex items-start justify-between">
        <PageHeading>Profit &amp; Loss</PageHeading>
        <PdfButton
          onExport={
            data && statement && ready ? () => downloadStatementPdf(statement, businessName, pnlFileName(businessName, data)) : null
          }
        />
      </div>
      <div className="mb-6">
        <DateRange value={range} onChange={changeRange} />
      </div>
      {report.error && <p className="text-sm text-red-600">{report.error.message}</p>}
      {statement && ledgerQuery && <StatementView statement={statement} linkOf={(id) => `/accounts/${id}/ledger?${ledgerQuery}`} />}
    </div>
  );
}
