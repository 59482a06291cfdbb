// Ticked rows of a list: a click ticks one row, a shift-click the range from the row clicked before.
import { useRef, useState, type ChangeEvent } from "react";
import { clickTick, withTicks } from "../lib/ticks";

export type Ticks<T> = ReturnType<typeof useTicks<T>>;

// `order` is the rows as shown; ticks outside it stay until cleared.
export function useTicks<T>(order: readonly T[]) {
  const [ticks, setTicks] = useState<ReadonlySet<T>>(() => new Set());
  const anchor = useRef<T | null>(null);

  // For a row's tick box; the change comes from a click, which tells whether shift was held.
  function onRowChange(id: T, e: ChangeEvent<HTMLInputElement>) {
    const checked = e.target.checked;
    const shift = (e.nativeEvent as MouseEvent).shiftKey === true;
    const previous = anchor.current;
    anchor.current = id;
    setTicks((now) => clickTick(now, { order, clicked: id, checked, anchor: previous, shift }));
  }

  return {
    ticks,
    onRowChange,
    allTicked: order.length > 0 && order.every((id) => ticks.has(id)),
    // The heading box: ticks or clears every shown row.
    setAll: (checked: boolean) => setTicks((now) => withTicks(now, order, checked)),
    forget: (ids: readonly T[]) => setTicks((now) => withTicks(now, ids, false)),
    clear: () => {
      anchor.current = null;
      setTicks(new Set());
    },
  };
}
