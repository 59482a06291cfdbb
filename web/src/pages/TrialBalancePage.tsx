// The trial balance as of a date: every account's net balance on its natural side, with its CSV.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { accountTypeNames } from "../api/accounts";
import { csvUrls } from "../api/exports";
import { trialBalanceQuery, type TrialBalanceReport } from "../api/reports";
import { fieldClass } from "../components/classes";
import { CsvLink } from "../components/CsvLink";
import { ErrorMessage } from "../components/ErrorMessage";
import { Money } from "../components/Money";
import { PageHeading } from "../components/PageHeading";
import { todayText } from "../lib/dates";

const amountCell = "px-2 py-1 text-right tabular-nums";

export function TrialBalancePage() {
  const [asOf, setAsOf] = useState(todayText);
  const report = useQuery(trialBalanceQuery(asOf));
  const data = report.data;

  return (
    <div>
      <div className="flex items-start justify-between">
        <PageHeading>Trial Balance</PageHeading>
        {data && <CsvLink href={csvUrls.trialBalance(data.as_of)} />}
      </div>
      <label className="mb-6 flex items-center gap-2 text-sm">
        As of:
        <input type="date" value={asOf} onChange={(e) => setAsOf(e.target.value)} className={fieldClass} />
      </label>
      <ErrorMessage message={report.error?.message} />
      {data && <TrialBalanceTable report={data} />}
    </div>
  );
}

// A zero column of a row stays empty, so each balance reads on its own side.
function Side({ cents }: { cents: number }) {
  return cents === 0 ? null : <Money cents={cents} />;
}

function TrialBalanceTable({ report }: { report: TrialBalanceReport }) {
  return (
    <div className="max-w-4xl rounded-lg border border-stone-200 bg-white p-6">
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b border-stone-300 text-left">
            <th className="w-20 py-1 pl-2">Code</th>
            <th className="py-1">Account</th>
            <th className="py-1">Type</th>
            <th className={amountCell}>Debit</th>
            <th className={amountCell}>Credit</th>
          </tr>
        </thead>
        <tbody>
          {report.rows.map((row) => (
            <tr key={row.account_id} className="border-b border-stone-100">
              <td className="py-1 pl-2 text-stone-500 tabular-nums">{row.code}</td>
              <td className="py-1">{row.name}</td>
              <td className="py-1 text-stone-500">{accountTypeNames[row.account_type].label}</td>
              <td className={amountCell}>
                <Side cents={row.debit} />
              </td>
              <td className={amountCell}>
                <Side cents={row.credit} />
              </td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr className="border-t-2 border-stone-300 bg-stone-100 font-semibold">
            <td className="py-1.5 pl-2" colSpan={3}>
              Total
            </td>
            <td className={amountCell}>
              <Money cents={report.total_debit} />
            </td>
            <td className={amountCell}>
              <Money cents={report.total_credit} />
            </td>
          </tr>
        </tfoot>
      </table>
    </div>
  );
}
