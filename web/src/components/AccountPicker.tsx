// A row's choice of account: a button showing the chosen one, which opens the searchable list (able to create a
// new category account in place). Only the open picker builds its list, so a table of many rows stays light.
import { useEffect, useRef, useState } from "react";
import { ChevronDown } from "lucide-react";
import { accountLabel, type Account, type CategoryType } from "../api/accounts";
import { PickerList } from "./PickerList";

interface Props {
  // The accounts offered; the chosen one is shown only when it is among them.
  accounts: readonly Account[];
  // 0 for none.
  value: number;
  onChange: (accountId: number) => void;
  // Names the choice for screen readers, e.g. "Category".
  label: string;
  // Shown while no account is chosen.
  none?: string;
  allowCreate?: boolean;
  // What a created account is: income for money coming in, expense for money going out.
  createType?: CategoryType;
  disabled?: boolean;
}

// How a picker is opened from the keyboard on its row: with the text typed so far, calling `onPicked` after a
// choice instead of returning the focus to the button, and giving the focus to `back` on Escape.
export interface KeyOpen {
  search: string;
  onPicked: (accountId: number) => void;
  back: HTMLElement;
}

// The buttons of the pickers on the page, each with the way to open it from its row.
const openers = new WeakMap<Element, (how: KeyOpen) => void>();

// Opens the picker inside `row` as if its key had been typed there; false when the row has none that is enabled.
export function openPickerIn(row: HTMLElement, how: KeyOpen): boolean {
  const button = row.querySelector("button[aria-haspopup=listbox]:not(:disabled)");
  const open = button ? openers.get(button) : undefined;
  open?.(how);
  return open !== undefined;
}

export function AccountPicker({
  accounts,
  value,
  onChange,
  label,
  none = "Select category...",
  allowCreate = false,
  createType = "expense",
  disabled = false,
}: Props) {
  // Open under its button, from a click (keyed null) or from the row's keys.
  const [open, setOpen] = useState<{ anchor: HTMLElement; keyed: KeyOpen | null } | null>(null);
  const button = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const element = button.current;
    if (!element) return;
    openers.set(element, (keyed) => setOpen({ anchor: element, keyed }));
    return () => void openers.delete(element);
  }, []);

  const chosen = accounts.find((account) => account.id === value);
  const shown = chosen ? accountLabel(chosen) : none;
  const keyed = open?.keyed ?? null;

  function choose(accountId: number) {
    onChange(accountId);
    setOpen(null);
    if (keyed) keyed.onPicked(accountId);
    else button.current?.focus();
  }

  function close(how: "escape" | "away") {
    setOpen(null);
    if (how === "escape") (keyed?.back ?? button.current)?.focus();
  }

  return (
    <>
      <button
        ref={button}
        type="button"
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={open !== null}
        aria-label={`${label}: ${shown}`}
        onClick={(e) => setOpen(open ? null : { anchor: e.currentTarget, keyed: null })}
        className="flex w-full min-w-48 items-center justify-between gap-2 rounded border border-stone-300 bg-white px-2 py-1 text-left text-sm hover:bg-stone-50 disabled:opacity-50"
      >
        <span className={chosen ? "truncate" : "truncate text-stone-400"}>{shown}</span>
        <ChevronDown className="size-4 shrink-0 text-stone-400" aria-hidden />
      </button>
      {open && (
        <PickerList
          accounts={accounts}
          value={value}
          label={label}
          allowCreate={allowCreate}
          createType={createType}
          search={keyed?.search ?? ""}
          anchor={open.anchor}
          onChoose={choose}
          onClose={close}
        />
      )}
    </>
  );
}
