// Each month's income less expenses as a line, with zero always in view.
import type { MonthBucket } from "../../api/reports";
import { lineRange, linePath, monthName, xPosition, yScale } from "../../lib/chart";
import { formatMoney } from "../../lib/money";
import { AxisLabel, GridLines, ZeroLine } from "./GridLines";
import { plotOf } from "./plot";

// Sized for half the width of the screen.
const plot = plotOf(640);

// Keeps the first and last points clear of the chart's edges.
const inset = 16;

export function NetCashFlowChart({ months }: { months: readonly MonthBucket[] }) {
  const values = months.map((m) => m.net_cash_flow);
  const range = lineRange(values);
  const y = yScale(range, plot.top, plot.bottom);
  const points = months.map((m, i) => ({
    x: xPosition(i, months.length, plot.left + inset, plot.right - inset),
    y: y(m.net_cash_flow),
    month: m,
  }));

  return (
    <svg viewBox={`0 0 ${plot.width} ${plot.height}`} role="img" aria-label="Net Cash Flow" className="w-full">
      <GridLines plot={plot} range={range} y={y} />
      {values.some((v) => v < 0) && <ZeroLine plot={plot} y={y(0)} />}
      <path d={linePath(points)} fill="none" strokeWidth={2} className="stroke-blue-600" />
      {points.map((p) => {
        const name = monthName(p.month.month);
        return (
          <g key={p.month.month}>
            <circle cx={p.x} cy={p.y} r={4} className="fill-white stroke-blue-600" strokeWidth={2}>
              <title>{`${name}: ${formatMoney(p.month.net_cash_flow)}`}</title>
            </circle>
            <AxisLabel plot={plot} x={p.x} text={name} />
          </g>
        );
      })}
    </svg>
  );
}
