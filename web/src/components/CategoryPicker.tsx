// A row's Category picker, marked when it holds the account the book suggests.
import type { Account } from "../api/accounts";
import { AccountPicker } from "./AccountPicker";

interface Props {
  accounts: readonly Account[];
  value: number;
  onChange: (accountId: number) => void;
  suggested: boolean;
  // Cents as the bank sees them: above zero the money comes in, and a category made here is income.
  amount: number;
}

export function CategoryPicker({ accounts, value, onChange, suggested, amount }: Props) {
  return (
    <div className="flex items-center gap-2">
      <div className="flex-1">
        <AccountPicker
          accounts={accounts}
          value={value}
          onChange={onChange}
          label="Category"
          allowCreate
          createType={amount > 0 ? "income" : "expense"}
        />
      </div>
      {suggested && <span className="rounded bg-green-100 px-1.5 py-0.5 text-xs text-green-800">Suggested</span>}
    </div>
  );
}
