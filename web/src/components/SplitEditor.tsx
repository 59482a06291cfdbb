// Spreads one uncategorized transaction over several categories; saved only when it adds up.
import type { Account } from "../api/accounts";
import type { SplitLineItem, UncategorizedTransaction } from "../api/uncategorized";
import { splitRemaining, splitShares, emptySplitRow, type SplitRow } from "../lib/split";
import { AccountPicker } from "./AccountPicker";
import { fieldClass, plainButton, primaryButton, stackedNarrow } from "./classes";
import { DismissButton } from "./DismissButton";
import { Money } from "./Money";
import { MoneyInput } from "./MoneyInput";

export const newSplit: readonly SplitRow[] = [emptySplitRow, emptySplitRow];

interface Props {
  transaction: UncategorizedTransaction;
  accounts: readonly Account[];
  // The rows are kept by the screen, so a refused split comes back as it was typed.
  rows: readonly SplitRow[];
  onRowsChange: (rows: SplitRow[]) => void;
  onSave: (shares: SplitLineItem[]) => void;
  onCancel: () => void;
}

export function SplitEditor({ transaction, accounts, rows, onRowsChange, onSave, onCancel }: Props) {
  const remaining = splitRemaining(transaction.amount, rows);
  const shares = splitShares(transaction.amount, rows);

  function change(index: number, update: Partial<SplitRow>) {
    onRowsChange(rows.map((row, i) => (i === index ? { ...row, ...update } : row)));
  }

  return (
    <div className="rounded border border-orange-200 bg-orange-50/50 p-4" role="group" aria-label="Split transaction">
      <div className="mb-3 flex flex-wrap items-baseline gap-2 text-sm">
        <span className="font-semibold">Split:</span>
        <span>{transaction.memo}</span>
        <Money cents={transaction.amount} />
      </div>
      <table className={`mb-3 text-sm ${stackedNarrow}`}>
        <thead className="text-left text-stone-500">
          <tr>
            <th className="pr-3 pb-1 font-medium">Category</th>
            <th className="pr-3 pb-1 font-medium">Amount</th>
            <th className="pr-3 pb-1 font-medium">Description</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.map((row, i) => (
            <tr key={i}>
              <td className="cell-wide w-72 pr-3 pb-2">
                <AccountPicker
                  accounts={accounts}
                  value={row.accountId}
                  onChange={(accountId) => change(i, { accountId })}
                  label={`Split ${i + 1} category`}
                  allowCreate
                />
              </td>
              <td className="pr-3 pb-2">
                <MoneyInput
                  cents={row.amount}
                  onChange={(amount) => change(i, { amount })}
                  aria-label={`Split ${i + 1} amount`}
                  className={`${fieldClass} w-28 text-right`}
                />
              </td>
              <td className="pr-3 pb-2">
                <input
                  type="text"
                  placeholder="Description..."
                  aria-label={`Split ${i + 1} description`}
                  value={row.memo}
                  onChange={(e) => change(i, { memo: e.target.value })}
                  className={`${fieldClass} w-56 max-w-full`}
                />
              </td>
              <td className="pb-2">
                {rows.length > 1 && <DismissButton title="Remove row" onClick={() => onRowsChange(rows.filter((_, j) => j !== i))} />}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <button type="button" onClick={() => onRowsChange([...rows, emptySplitRow])} className={plainButton}>
          Add row
        </button>
        <span role="status" className={remaining === 0 ? "text-green-700" : "text-stone-700"}>
          Remaining: <Money cents={remaining} />
        </span>
        <span className="flex-1" />
        <button type="button" onClick={onCancel} className={plainButton}>
          Cancel
        </button>
        <button type="button" disabled={shares === null} onClick={() => shares && onSave(shares)} className={primaryButton}>
          Save Split
        </button>
      </div>
    </div>
  );
}
