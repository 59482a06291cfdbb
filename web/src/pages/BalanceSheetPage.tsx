// The balance sheet as of a date, with its PDF and CSV and a warning when it does not balance.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { companyQuery } from "../api/company";
import { csvUrls } from "../api/exports";
import { balanceSheetQuery } from "../api/reports";
import { CsvLink } from "../components/CsvLink";
import { PageHeading } from "../components/PageHeading";
import { PdfButton } from "../components/PdfButton";
import { StatementView } from "../components/StatementView";
import { todayText } from "../lib/dates";
import { formatMoney } from "../lib/money";
import { downloadStatementPdf } from "../lib/pdf";
import { balanceSheetFileName, balanceSheetStatement, isBalanced, liabilitiesAndEquity } from "../lib/statements";

export function BalanceSheetPage() {
  const [asOf, setAsOf] = useState(todayText);
  const report = useQuery(balanceSheetQuery(asOf));
  const company = useQuery(companyQuery());

  const data = report.data;
  const statement = data && balanceSheetStatement(data);
  const businessName = company.data?.business_name ?? "";
  // The file is named after the business, so the export waits for its name (or its failure).
  const ready = !company.isPending;

  return (
    <div>
      <div className="flex items-start justify-between">
        <PageHeading>Balance Sheet</PageHeading>
        <div className="flex items-center gap-3">
          {data && <CsvLink href={csvUrls.balanceSheet(data.as_of)} />}
          <PdfButton
            onExport={
              data && statement && ready
                ? () => downloadStatementPdf(statement, businessName, balanceSheetFileName(businessName, data.as_of))
                : null
            }
          />
        </div>
      </div>
      <label className="mb-6 flex items-center gap-2 text-sm">
        As of:
        <input
          type="date"
          value={asOf}
          onChange={(e) => setAsOf(e.target.value)}
          className="rounded border border-stone-300 bg-white px-2 py-1"
        />
      </label>
      {report.error && <p className="text-sm text-red-600">{report.error.message}</p>}
      {data && !isBalanced(data) && (
        <p role="alert" className="mb-4 max-w-3xl rounded border border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-800">
          {`Warning: Assets (${formatMoney(data.total_assets)}) does not equal Liabilities + Equity (${formatMoney(liabilitiesAndEquity(data))})`}
        </p>
      )}
      {statement && data && (
        <StatementView statement={statement} linkOf={(id) => `/accounts/${id}/ledger?${new URLSearchParams({ to: data.as_of })}`} />
      )}
    </div>
  );
}
