// The table of journal lines on the categorizing screens: a tick box on every line, the screen's columns,
// and the row's buttons; a message stands in place of the rows when there are none.
import { useCallback, useState, type FocusEvent, type ReactNode } from "react";
import { smallPrimaryButton, stackedWide } from "./classes";
import { HeadTick } from "./HeadTick";
import type { RowKeys } from "./useRowKeys";
import type { Ticks } from "./useTicks";
import type { VirtualRows } from "./useVirtualRows";
import { windowParts } from "../lib/virtualWindow";

const headClass = "px-3 py-2 font-medium";

// A column between the tick boxes and the buttons; `className` adds its width and alignment.
export interface Heading {
  label: string;
  className?: string;
}

// How many columns the table has: the headings, the tick boxes and the buttons.
export function columnCount(headings: readonly Heading[]): number {
  return headings.length + 2;
}

interface Props<T> {
  headings: readonly Heading[];
  ticks: Ticks<number>;
  rows: readonly T[];
  // Draws row `index` of `rows`; only the rows in view are asked for.
  renderRow: (row: T, index: number) => ReactNode;
  // Shown in place of the rows when there are none.
  empty: string;
  // Which rows are in view, from useVirtualRows(rows.length).
  virtual: VirtualRows;
  nav: RowKeys;
}

export function LineTable<T>({ headings, ticks, rows, renderRow, empty, virtual, nav }: Props<T>) {
  const columns = columnCount(headings);
  const { setBody: setVirtualBody } = virtual;
  const { setBody: setNavBody } = nav;
  const setBody = useCallback(
    (element: HTMLTableSectionElement | null) => {
      setVirtualBody(element);
      setNavBody(element);
    },
    [setVirtualBody, setNavBody],
  );
  // The row that has, or last had, the focus stays drawn while the view scrolls away from it.
  const [pinned, setPinned] = useState<number | null>(null);
  const onFocus = (e: FocusEvent<HTMLElement>) => {
    const row = e.target.closest("[data-row]");
    if (row) setPinned(Number(row.getAttribute("data-row")));
  };
  // One flat list, so a row keeps its element when a gap comes or goes beside it.
  const drawn: ReactNode[] = [];
  for (const part of windowParts(virtual, pinned, virtual.rowHeight, rows.length)) {
    if ("gap" in part) drawn.push(<Spacer key={`gap-${drawn.length}`} height={part.gap} columns={columns} />);
    else for (let i = part.start; i < part.end; i++) drawn.push(renderRow(rows[i]!, i));
  }
  return (
    <table className={`w-full rounded bg-white text-sm shadow-sm ${stackedWide}`}>
      <thead className="border-b border-stone-200 text-left text-stone-500">
        <tr>
          <HeadTick label="Select all" all={ticks.allTicked} onChange={ticks.setAll} className="w-8 px-3 py-2" />
          {headings.map(({ label, className }) => (
            <th key={label} className={className ? `${className} ${headClass}` : headClass}>
              {label}
            </th>
          ))}
          <th className="px-3 py-2" />
        </tr>
      </thead>
      <tbody ref={setBody} onKeyDown={nav.onKeyDown} onFocus={onFocus}>
        {rows.length === 0 ? (
          <tr>
            <td colSpan={columns} className="px-3 py-6 text-center text-stone-500">
              {empty}
            </td>
          </tr>
        ) : (
          drawn
        )}
      </tbody>
    </table>
  );
}

// The space of rows not drawn.
function Spacer({ height, columns }: { height: number; columns: number }) {
  if (height === 0) return null;
  return (
    <tr aria-hidden data-spacer style={{ height }}>
      <td colSpan={columns} />
    </tr>
  );
}

// A line's tick box, named after its description.
export function TickCell({ ticks, line }: { ticks: Ticks<number>; line: { line_id: number; memo: string } }) {
  return (
    <td className="px-3 py-2">
      <input
        type="checkbox"
        aria-label={`Select ${line.memo}`}
        checked={ticks.ticks.has(line.line_id)}
        onChange={(e) => ticks.onRowChange(line.line_id, e)}
      />
    </td>
  );
}

// The buttons at the end of a line's row: Save, unless `onSave` is left out, then the screen's own.
export function RowButtons({ canSave, onSave, children }: { canSave: boolean; onSave?: () => void; children?: ReactNode }) {
  return (
    <td className="px-3 py-2 whitespace-nowrap">
      <div className="flex gap-1">
        {onSave && (
          <button type="button" disabled={!canSave} onClick={onSave} className={smallPrimaryButton}>
            Save
          </button>
        )}
        {children}
      </div>
    </td>
  );
}
