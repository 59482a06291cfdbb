// The five horizontal grid lines of a chart, each labelled with its amount.
import { gridValues, type ValueRange } from "../../lib/chart";
import { formatMoney } from "../../lib/money";
import type { Plot } from "./plot";

export function GridLines({ plot, range, y }: { plot: Plot; range: ValueRange; y: (cents: number) => number }) {
  return (
    <g>
      {gridValues(range).map((cents, i) => (
        <g key={i}>
          <line x1={plot.left} x2={plot.right} y1={y(cents)} y2={y(cents)} className="stroke-stone-200" />
          <text x={plot.left - 8} y={y(cents)} textAnchor="end" dominantBaseline="middle" className="fill-stone-500 text-[11px]">
            {formatMoney(cents)}
          </text>
        </g>
      ))}
    </g>
  );
}

// The dashed line at zero that a chart with negative values draws.
export function ZeroLine({ plot, y }: { plot: Plot; y: number }) {
  return <line x1={plot.left} x2={plot.right} y1={y} y2={y} strokeDasharray="4 4" className="stroke-stone-500" />;
}

// A label under the chart, centred on x.
export function AxisLabel({ plot, x, text }: { plot: Plot; x: number; text: string }) {
  return (
    <text x={x} y={plot.labelY} textAnchor="middle" className="fill-stone-500 text-[11px]">
      {text}
    </text>
  );
}
