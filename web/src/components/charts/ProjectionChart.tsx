// The projected daily balance, from today on, with the band below zero shaded.
import type { ForecastPoint } from "../../api/forecast";
import { labelIndexes, lineRange, linePath, monthDay, xPosition, yScale } from "../../lib/chart";
import { AxisLabel, GridLines, ZeroLine } from "./GridLines";
import { plotOf } from "./plot";

// Wide enough for the full-width panel it sits in.
const plot = plotOf(1040);
const maxDateLabels = 7;

export function ProjectionChart({ points }: { points: readonly ForecastPoint[] }) {
  const balances = points.map((p) => p.balance);
  const range = lineRange(balances);
  const y = yScale(range, plot.top, plot.bottom);
  const x = (i: number) => xPosition(i, points.length, plot.left, plot.right);
  const path = linePath(points.map((p, i) => ({ x: x(i), y: y(p.balance) })));
  const zero = y(0);

  return (
    <svg viewBox={`0 0 ${plot.width} ${plot.height}`} role="img" aria-label="Balance projection" className="w-full">
      {balances.some((b) => b < 0) && (
        <g>
          <rect x={plot.left} y={zero} width={plot.right - plot.left} height={plot.bottom - zero} className="fill-red-100" />
          <ZeroLine plot={plot} y={zero} />
        </g>
      )}
      <GridLines plot={plot} range={range} y={y} />
      <line x1={x(0)} x2={x(0)} y1={plot.top} y2={plot.bottom} strokeDasharray="3 3" className="stroke-orange-500" />
      <text x={x(0) + 4} y={plot.top + 10} className="fill-orange-600 text-[11px] font-medium">
        Today
      </text>
      <path d={path} fill="none" strokeWidth={2} className="stroke-blue-600" />
      {labelIndexes(points.length, maxDateLabels).map((i) => (
        <AxisLabel plot={plot} key={i} x={x(i)} text={monthDay(points[i]?.date ?? "")} />
      ))}
    </svg>
  );
}
