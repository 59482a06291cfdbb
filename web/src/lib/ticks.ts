// Ticked rows of a list, with shift-click ranges.

// The ticks with every one of `ids` set to `checked`.
export function withTicks<T>(ticks: ReadonlySet<T>, ids: Iterable<T>, checked: boolean): Set<T> {
  const next = new Set(ticks);
  for (const id of ids) {
    if (checked) next.add(id);
    else next.delete(id);
  }
  return next;
}

export interface TickClick<T> {
  // The rows in the order shown.
  order: readonly T[];
  clicked: T;
  checked: boolean;
  // The row clicked before, if any.
  anchor: T | null;
  shift: boolean;
}

// The ticks after a click. With shift every row from the one clicked before to this one, in the
// shown order, takes this row's new state; when that row is no longer shown only this one changes.
export function clickTick<T>(ticks: ReadonlySet<T>, { order, clicked, checked, anchor, shift }: TickClick<T>): Set<T> {
  const from = shift && anchor !== null ? order.indexOf(anchor) : -1;
  const to = order.indexOf(clicked);
  if (from < 0 || to < 0) return withTicks(ticks, [clicked], checked);
  return withTicks(ticks, order.slice(Math.min(from, to), Math.max(from, to) + 1), checked);
}
