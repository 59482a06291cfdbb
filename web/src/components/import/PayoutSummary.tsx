// The included payout rows totalled by type, with the total of all.
import { useId } from "react";
import { Money } from "../Money";
import type { PayoutSummary as Summary, PayoutTotals } from "../../lib/imports";

export function PayoutSummary({ summary }: { summary: Summary }) {
  const headingId = useId();
  return (
    <section className="my-6 max-w-2xl" aria-labelledby={headingId}>
      <h2 id={headingId} className="mb-2 font-semibold">
        Import Summary
      </h2>
      <table className="w-full rounded bg-white text-sm shadow-sm">
        <thead className="border-b border-stone-200 text-left text-stone-500">
          <tr>
            <th className="px-3 py-2 font-medium">Type</th>
            <th className="px-3 py-2 text-right font-medium">Count</th>
            <th className="px-3 py-2 text-right font-medium">Gross</th>
            <th className="px-3 py-2 text-right font-medium">Fee</th>
            <th className="px-3 py-2 text-right font-medium">Net</th>
          </tr>
        </thead>
        <tbody>
          {summary.lines.map((line) => (
            <SummaryRow key={line.type} label={line.type} totals={line.totals} />
          ))}
          <SummaryRow label="Total" totals={summary.total} strong />
        </tbody>
      </table>
    </section>
  );
}

function SummaryRow({ label, totals, strong = false }: { label: string; totals: PayoutTotals; strong?: boolean }) {
  return (
    <tr className={strong ? "border-t border-stone-200 font-semibold" : "border-b border-stone-100"}>
      <td className="px-3 py-2">{label}</td>
      <td className="px-3 py-2 text-right">{totals.count}</td>
      <td className="px-3 py-2 text-right">
        <Money cents={totals.gross} />
      </td>
      <td className="px-3 py-2 text-right">
        <Money cents={totals.fee} />
      </td>
      <td className="px-3 py-2 text-right">
        <Money cents={totals.net} />
      </td>
    </tr>
  );
}
