// The keys of a table's rows, shown on "?" without taking the focus from the row.
import { rowKeyHelp } from "../lib/rowKeys";
import { DismissButton } from "./DismissButton";

export function RowKeyHelp({ split, onClose }: { split: boolean; onClose: () => void }) {
  return (
    <div
      role="dialog"
      aria-label="Keyboard shortcuts"
      className="fixed right-6 bottom-6 z-40 w-80 rounded border border-stone-200 bg-white p-4 text-sm shadow-lg"
    >
      <div className="mb-2 flex items-center justify-between">
        <span className="font-medium">Keyboard shortcuts</span>
        <DismissButton title="Close" onClick={onClose} />
      </div>
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
        {rowKeyHelp(split).map(([keys, what]) => (
          <div key={keys} className="contents">
            <dt>
              <kbd className="rounded border border-stone-300 bg-stone-50 px-1 font-mono text-xs">{keys}</kbd>
            </dt>
            <dd className="text-stone-600">{what}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
