// The profit and loss with a column per month and a total column; sections with nothing in them are left out,
// as on the totals view.
import { Link } from "react-router";
import type { PnLByMonthReport, PnLMonthSection } from "../api/reports";
import { monthName } from "../lib/chart";
import { netIncomeLabel, pnlTotalLabels } from "../lib/statements";
import { Money } from "./Money";

// Where an account's row leads.
type RowLink = (accountId: number) => string;

const amountCell = "px-2 py-1 text-right tabular-nums whitespace-nowrap";

export function PnLMonthTable({ report, linkOf }: { report: PnLByMonthReport; linkOf: RowLink }) {
  const sections = report.sections.filter((s) => s.rows.length > 0 || s.total !== 0);
  return (
    <div className="overflow-x-auto rounded-lg border border-stone-200 bg-white p-6">
      <p className="mb-4 text-sm text-stone-500">{`${report.from} to ${report.to}`}</p>
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b border-stone-300">
            <th className="py-1 pl-2 text-left font-semibold">Account</th>
            {report.months.map((month) => (
              <th key={month} className="px-2 py-1 text-right font-semibold whitespace-nowrap">
                {`${monthName(month)} ${month.slice(0, 4)}`}
              </th>
            ))}
            <th className="px-2 py-1 text-right font-semibold">Total</th>
          </tr>
        </thead>
        {sections.map((section) => (
          <SectionRows key={section.type} section={section} columns={report.months.length + 2} linkOf={linkOf} />
        ))}
        <tfoot>
          <tr className="border-y-2 border-stone-300 text-base font-semibold">
            <td className="py-2 pl-2">{netIncomeLabel}</td>
            {report.net_income.map((cents, i) => (
              <td key={report.months[i]} className={amountCell}>
                <Money cents={cents} />
              </td>
            ))}
            <td className={amountCell}>
              <Money cents={report.net_income_total} />
            </td>
          </tr>
        </tfoot>
      </table>
    </div>
  );
}

function SectionRows({ section, columns, linkOf }: { section: PnLMonthSection; columns: number; linkOf: RowLink }) {
  return (
    <tbody>
      <tr>
        <th colSpan={columns} className="pt-4 pb-1 pl-2 text-left text-base font-semibold">
          {section.label}
        </th>
      </tr>
      {section.rows.map((row) => (
        <tr key={row.account_id} className="border-b border-stone-100">
          <td className="py-1 pl-2">
            <Link to={linkOf(row.account_id)} className="hover:text-orange-700 hover:underline">
              <span className="mr-2 text-stone-500 tabular-nums">{row.code}</span>
              {row.name}
            </Link>
          </td>
          {row.amounts.map((cents, i) => (
            <td key={i} className={amountCell}>
              <Money cents={cents} />
            </td>
          ))}
          <td className={`${amountCell} font-medium`}>
            <Money cents={row.total} />
          </td>
        </tr>
      ))}
      <tr className="border-t border-stone-300 bg-stone-100 font-semibold">
        <td className="py-1.5 pl-2">{pnlTotalLabels[section.type]}</td>
        {section.totals.map((cents, i) => (
          <td key={i} className={amountCell}>
            <Money cents={cents} />
          </td>
        ))}
        <td className={amountCell}>
          <Money cents={section.total} />
        </td>
      </tr>
    </tbody>
  );
}
