// A field for an amount: keeps the typed text while editing and commits cents when left or on Enter.
import { useState, type InputHTMLAttributes } from "react";
import { moneyEntryText, parseMoneyEntry } from "../lib/money";

type Props = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "onBlur" | "onKeyDown" | "type" | "inputMode" | "placeholder"
> & {
  cents: number;
  onChange: (cents: number) => void;
};

export function MoneyInput({ cents, onChange, ...inputProps }: Props) {
  // The text being typed; null while the field shows the committed amount.
  const [draft, setDraft] = useState<string | null>(null);

  function commit() {
    if (draft === null) return;
    setDraft(null);
    const typed = parseMoneyEntry(draft);
    if (typed !== cents) onChange(typed);
  }

  return (
    <input
      {...inputProps}
      type="text"
      inputMode="decimal"
      placeholder="0.00"
      value={draft ?? moneyEntryText(cents)}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === "Enter") commit();
      }}
    />
  );
}
