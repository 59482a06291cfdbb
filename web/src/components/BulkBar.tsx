// The bar over a list with ticked rows: how many, one category for all of them, and saving them.
import type { Account } from "../api/accounts";
import { AccountPicker } from "./AccountPicker";
import { primaryButton } from "./classes";

interface Props {
  ticked: number;
  accounts: readonly Account[];
  // The category the ticked rows share, else 0.
  value: number;
  onChoose: (accountId: number) => void;
  allowCreate?: boolean;
  // The ticked rows that have a category.
  ready: number;
  onSave: () => void;
}

export function BulkBar({ ticked, accounts, value, onChoose, allowCreate = false, ready, onSave }: Props) {
  return (
    <div className="mb-4 flex items-center gap-3 rounded border border-orange-200 bg-orange-50 px-4 py-2 text-sm">
      <span className="font-medium">{ticked} selected</span>
      <div className="w-72">
        <AccountPicker
          accounts={accounts}
          value={value}
          onChange={onChoose}
          label="Category for selected"
          allowCreate={allowCreate}
        />
      </div>
      <button type="button" disabled={ready === 0} onClick={onSave} className={primaryButton}>
        Save ({ready})
      </button>
    </div>
  );
}
