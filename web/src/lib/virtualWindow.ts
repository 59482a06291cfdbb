// Which rows of a long list to draw: those in view plus a margin, and the space standing in for the rest.

export interface WindowInput {
  // How far the top of the visible area is below the top of the list, in pixels (negative while the list
  // starts lower down the screen).
  offset: number;
  // The height of the visible area.
  viewport: number;
  rowHeight: number;
  count: number;
  // Rows drawn beyond each edge, so a short scroll or a move to the next row finds it already drawn.
  overscan: number;
}

export interface RowWindow {
  // Rows from `start` up to, not including, `end`.
  start: number;
  end: number;
  // The heights standing in for the rows above and below.
  before: number;
  after: number;
}

export function rowWindow({ offset, viewport, rowHeight, count, overscan }: WindowInput): RowWindow {
  const height = Math.max(rowHeight, 1);
  const first = Math.floor(Math.max(offset, 0) / height);
  const last = Math.ceil(Math.max(offset + viewport, 0) / height);
  const start = clamp(first - overscan, 0, count);
  const end = clamp(last + overscan, start, count);
  return { start, end, before: start * height, after: (count - end) * height };
}

// Where to scroll so that row `index` stands a third of the way down the visible area.
export function offsetOfRow(index: number, rowHeight: number, viewport: number): number {
  return Math.max(0, index * rowHeight - Math.floor(viewport / 3));
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

// A run of drawn rows, or the space standing in for rows not drawn.
export type WindowPart = { gap: number } | { start: number; end: number };

// The window's parts top to bottom, with row `pinned` drawn even outside it (the focused row stays in the page
// while the view scrolls away, so the focus is not lost). Empty gaps are left out.
export function windowParts(
  { start, end, before, after }: RowWindow,
  pinned: number | null,
  rowHeight: number,
  count: number,
): WindowPart[] {
  let parts: WindowPart[];
  if (pinned === null || (pinned >= start && pinned < end) || pinned < 0 || pinned >= count) {
    parts = [{ gap: before }, { start, end }, { gap: after }];
  } else if (pinned < start) {
    const above = pinned * rowHeight;
    parts = [{ gap: above }, { start: pinned, end: pinned + 1 }, { gap: before - above - rowHeight }, { start, end }, { gap: after }];
  } else {
    const between = (pinned - end) * rowHeight;
    parts = [{ gap: before }, { start, end }, { gap: between }, { start: pinned, end: pinned + 1 }, { gap: after - between - rowHeight }];
  }
  return parts.filter((part) => ("gap" in part ? part.gap > 0 : part.end > part.start));
}
