// A small line of an account's month-end balances; nothing to draw with fewer than two points.
import { linePath, xPosition, yScale } from "../../lib/chart";

const width = 96;
const height = 28;
const pad = 2;

export function Sparkline({ points, className }: { points: readonly number[]; className: string }) {
  if (points.length < 2) return null;
  const low = Math.min(...points);
  // A flat history still needs a span to scale against.
  const high = Math.max(low + 1, ...points);
  const y = yScale({ low, high }, pad, height - pad);
  const path = linePath(points.map((cents, i) => ({ x: xPosition(i, points.length, pad, width - pad), y: y(cents) })));
  return (
    <svg viewBox={`0 0 ${width} ${height}`} width={width} height={height} aria-hidden className="shrink-0">
      <path d={path} fill="none" strokeWidth={1.5} className={className} />
    </svg>
  );
}
