// Income and expenses side by side for every month of the dashboard, on one scale.
import type { MonthBucket } from "../../api/reports";
import { barRange, monthName, yScale } from "../../lib/chart";
import { formatMoney } from "../../lib/money";
import { AxisLabel, GridLines } from "./GridLines";
import { plotOf } from "./plot";

// Sized for half the width of the screen.
const plot = plotOf(640);

// Of each month's slot, the share one bar takes.
const barShare = 0.34;

export function IncomeExpenseChart({ months }: { months: readonly MonthBucket[] }) {
  const range = barRange(months.flatMap((m) => [m.total_income, m.total_expense]));
  const y = yScale(range, plot.top, plot.bottom);
  const slot = (plot.right - plot.left) / Math.max(months.length, 1);
  const barWidth = slot * barShare;
  // A bar below zero has no height on a scale that starts at zero.
  const bar = (x: number, cents: number, className: string, tooltip: string) => (
    <rect x={x} y={y(Math.max(cents, 0))} width={barWidth} height={y(0) - y(Math.max(cents, 0))} className={className}>
      <title>{tooltip}</title>
    </rect>
  );

  return (
    <div>
      <svg viewBox={`0 0 ${plot.width} ${plot.height}`} role="img" aria-label="Income vs Expenses" className="w-full">
        <GridLines plot={plot} range={range} y={y} />
        {months.map((m, i) => {
          const centre = plot.left + slot * (i + 0.5);
          const name = monthName(m.month);
          return (
            <g key={m.month}>
              {bar(centre - barWidth, m.total_income, "fill-emerald-500", `Income ${name}: ${formatMoney(m.total_income)}`)}
              {bar(centre, m.total_expense, "fill-rose-500", `Expenses ${name}: ${formatMoney(m.total_expense)}`)}
              <AxisLabel plot={plot} x={centre} text={name} />
            </g>
          );
        })}
      </svg>
      <div className="mt-2 flex gap-4 text-xs text-stone-600">
        <Legend className="bg-emerald-500" label="Income" />
        <Legend className="bg-rose-500" label="Expenses" />
      </div>
    </div>
  );
}

function Legend({ className, label }: { className: string; label: string }) {
  return (
    <span className="flex items-center gap-1.5">
      <span className={`inline-block size-2.5 rounded-sm ${className}`} />
      {label}
    </span>
  );
}
