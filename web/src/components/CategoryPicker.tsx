// A row's Category picker, marked when it holds the account the book suggests.
import type { Account } from "../api/accounts";
import { AccountPicker } from "./AccountPicker";

interface Props {
  accounts: readonly Account[];
  value: number;
  onChange: (accountId: number) => void;
  suggested: boolean;
}

export function CategoryPicker({ accounts, value, onChange, suggested }: Props) {
  return (
    <div className="flex items-center gap-2">
      <div className="flex-1">
        <AccountPicker accounts={accounts} value={value} onChange={onChange} label="Category" allowCreate />
      </div>
      {suggested && <span className="rounded bg-green-100 px-1.5 py-0.5 text-xs text-green-800">Suggested</span>}
    </div>
  );
}
