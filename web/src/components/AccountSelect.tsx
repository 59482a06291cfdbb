// A choice of accounts shown as code and name, with a first entry for none (value 0).
import { useMemo, type SelectHTMLAttributes } from "react";
import { accountLabel, type Account } from "../api/accounts";

type Props = Omit<SelectHTMLAttributes<HTMLSelectElement>, "value" | "onChange" | "children"> & {
  accounts: readonly Account[];
  // The text of the first entry, which chooses no account.
  none?: string;
  value: number;
  onChange: (accountId: number) => void;
};

export function AccountSelect({ accounts, none = "Select account...", value, onChange, ...selectProps }: Props) {
  // The same entries while the list is the same, so redrawing a long table of choices skips them.
  const options = useMemo(
    () =>
      accounts.map((account) => (
        <option key={account.id} value={account.id}>
          {accountLabel(account)}
        </option>
      )),
    [accounts],
  );
  return (
    <select {...selectProps} value={value} onChange={(e) => onChange(Number(e.target.value))}>
      <option value={0}>{none}</option>
      {options}
    </select>
  );
}
