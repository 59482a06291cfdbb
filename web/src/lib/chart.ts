// Scales, grid values and labels for the report charts; values are cents, positions are SVG units.

export interface ValueRange {
  low: number;
  high: number;
}

// A chart's height must never divide by zero: its top is at least one cent.
const minimumTop = 1;

// Bars rise from zero to the largest value shown.
export function barRange(values: readonly number[]): ValueRange {
  return { low: 0, high: Math.max(minimumTop, ...values) };
}

// A line spans its values, always with zero in view.
export function lineRange(values: readonly number[]): ValueRange {
  return { low: Math.min(0, ...values), high: Math.max(minimumTop, ...values) };
}

// The five grid values at quarters of the range, low first, in whole cents.
export function gridValues(range: ValueRange): number[] {
  const span = range.high - range.low;
  return [0, 1, 2, 3, 4].map((quarter) => range.low + Math.round((span * quarter) / 4));
}

// Maps a value of the range onto a vertical span, the top of the range at `top`.
export function yScale(range: ValueRange, top: number, bottom: number): (value: number) => number {
  const span = range.high - range.low;
  return (value) => bottom - ((value - range.low) / span) * (bottom - top);
}

// The x position of point `index` of `count`, spread evenly from `left` to `right`.
export function xPosition(index: number, count: number, left: number, right: number): number {
  return count < 2 ? left : left + (index / (count - 1)) * (right - left);
}

// SVG path data through the given points, in order.
export function linePath(points: readonly { x: number; y: number }[]): string {
  return points.map((p, i) => `${i === 0 ? "M" : "L"}${p.x.toFixed(1)},${p.y.toFixed(1)}`).join(" ");
}

// Which of `count` points get a label: at most `maxLabels`, spread evenly, first and last included.
export function labelIndexes(count: number, maxLabels: number): number[] {
  const labels = Math.min(count, maxLabels);
  if (labels < 2) return labels === 1 ? [0] : [];
  return Array.from({ length: labels }, (_, i) => Math.round((i / (labels - 1)) * (count - 1)));
}

const monthNames = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

// The month's three-letter English name from "YYYY-MM" or "YYYY-MM-DD" text.
export function monthName(dateText: string): string {
  return monthNames[Number(dateText.slice(5, 7)) - 1] ?? dateText;
}

// "Mar 5" from "2026-03-05"; read from the text itself so no time zone can shift the day.
export function monthDay(dateText: string): string {
  return `${monthName(dateText)} ${Number(dateText.slice(8, 10))}`;
}

// "Mar 5, 2026" from "2026-03-05".
export function shortDate(dateText: string): string {
  return `${monthDay(dateText)}, ${dateText.slice(0, 4)}`;
}
