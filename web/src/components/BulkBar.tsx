// The bar over a list with ticked lines: how many, one category for all of them, and saving those that have one.
import type { Account } from "../api/accounts";
import { sharedCategory } from "../lib/categorize";
import { AccountPicker } from "./AccountPicker";
import { primaryButton } from "./classes";

interface Props {
  // The ticked lines; the bar is not shown while there are none.
  ticked: readonly number[];
  accounts: readonly Account[];
  // A line's category, 0 for none yet.
  categoryOf: (lineId: number) => number;
  onChoose: (lineIds: readonly number[], accountId: number) => void;
  allowCreate?: boolean;
  // Called with the ticked lines that have a category.
  onSave: (lineIds: number[]) => void;
}

export function BulkBar({ ticked, accounts, categoryOf, onChoose, allowCreate = false, onSave }: Props) {
  if (ticked.length === 0) return null;
  const ready = ticked.filter((lineId) => categoryOf(lineId) !== 0);
  return (
    <div className="mb-4 flex flex-wrap items-center gap-3 rounded border border-orange-200 bg-orange-50 px-4 py-2 text-sm">
      <span className="font-medium">{ticked.length} selected</span>
      <div className="w-72 max-w-full">
        <AccountPicker
          accounts={accounts}
          value={sharedCategory(ticked, categoryOf)}
          onChange={(accountId) => onChoose(ticked, accountId)}
          label="Category for selected"
          allowCreate={allowCreate}
        />
      </div>
      <button type="button" disabled={ready.length === 0} onClick={() => onSave(ready)} className={primaryButton}>
        Save ({ready.length})
      </button>
    </div>
  );
}
