// A searchable choice of account, grouped by type, that can create a new category account in place.
import { useEffect, useId, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import { useQuery } from "@tanstack/react-query";
import { Check, ChevronDown } from "lucide-react";
import { accountLabel, accountsQuery, useCreateCategoryAccount, type Account, type CategoryType } from "../api/accounts";
import { nextCategoryCode, pickerOffer, type PickerItem } from "../lib/picker";
import { ErrorMessage } from "./ErrorMessage";

const noneChosen = "Select category...";

interface Props {
  // The accounts offered; the chosen one is shown only when it is among them.
  accounts: readonly Account[];
  // 0 for none.
  value: number;
  onChange: (accountId: number) => void;
  // Names the choice for screen readers, e.g. "Category".
  label: string;
  allowCreate?: boolean;
  // What a created account is: income for money coming in, expense for money going out.
  createType?: CategoryType;
  disabled?: boolean;
}

export function AccountPicker({
  accounts,
  value,
  onChange,
  label,
  allowCreate = false,
  createType = "expense",
  disabled = false,
}: Props) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  // Index into the offered items; -1 for none.
  const [highlight, setHighlight] = useState(-1);
  const button = useRef<HTMLButtonElement>(null);
  const listId = useId();

  const chosen = accounts.find((account) => account.id === value);
  const shown = chosen ? accountLabel(chosen) : noneChosen;
  const offer = pickerOffer({ accounts, search, chosenId: value, allowCreate });

  // The lit entry stays in view as the arrows move it through a long list.
  useEffect(() => {
    if (open && highlight >= 0) document.getElementById(optionId(listId, highlight))?.scrollIntoView({ block: "nearest" });
  }, [open, highlight, listId]);

  function show() {
    const fresh = pickerOffer({ accounts, search: "", chosenId: value, allowCreate });
    const start = fresh.items.findIndex((item) => item.kind === "account" && item.account.id === value);
    setSearch("");
    setHighlight(start);
    setOpen(true);
  }

  function close() {
    setOpen(false);
  }

  function choose(accountId: number) {
    onChange(accountId);
    close();
    button.current?.focus();
  }

  const all = useQuery(accountsQuery());
  const create = useCreateCategoryAccount((account) => choose(account.id));

  function pick(item: PickerItem | undefined) {
    if (item === undefined) return;
    if (item.kind === "clear") choose(0);
    else if (item.kind === "account") choose(item.account.id);
    else if (!create.isPending)
      create.mutate({ name: item.name, code: nextCategoryCode(all.data ?? [], createType), account_type: createType });
  }

  function onKeyDown(e: KeyboardEvent<HTMLInputElement>) {
    const last = offer.items.length - 1;
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setHighlight(Math.min(highlight + 1, last));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setHighlight(Math.max(highlight - 1, 0));
    } else if (e.key === "Enter") {
      // Never the enclosing form's submit.
      e.preventDefault();
      pick(offer.items[highlight]);
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      close();
      button.current?.focus();
    }
    // Tab moves the focus on as usual; losing it closes the list.
  }

  // Tab, or a click anywhere outside, takes the focus out of the picker.
  function onBlur(e: FocusEvent<HTMLDivElement>) {
    if (!e.currentTarget.contains(e.relatedTarget)) close();
  }

  const option = (item: PickerItem, at: number, text: string, extraClass = "") => (
    <div
      key={at}
      id={optionId(listId, at)}
      role="option"
      aria-selected={at === highlight}
      onMouseEnter={() => setHighlight(at)}
      onClick={() => pick(item)}
      className={`flex cursor-pointer items-center gap-2 px-3 py-1.5 ${at === highlight ? "bg-orange-50" : ""} ${extraClass}`}
    >
      <span className="flex-1">{text}</span>
      {item.kind === "account" && item.account.id === value && <Check className="size-4 text-orange-600" aria-hidden />}
    </div>
  );
  // Where each group's accounts start among the items: after the clearing entry and the groups before.
  const hasClear = offer.items[0]?.kind === "clear";
  const groupStarts: number[] = [];
  let groupStart = hasClear ? 1 : 0;
  for (const group of offer.groups) {
    groupStarts.push(groupStart);
    groupStart += group.accounts.length;
  }
  const lastItem = offer.items.at(-1);

  return (
    <div className="relative" onBlur={onBlur}>
      <button
        ref={button}
        type="button"
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={`${label}: ${shown}`}
        onClick={() => (open ? close() : show())}
        className="flex w-full min-w-48 items-center justify-between gap-2 rounded border border-stone-300 bg-white px-2 py-1 text-left text-sm hover:bg-stone-50 disabled:opacity-50"
      >
        <span className={chosen ? "truncate" : "truncate text-stone-400"}>{shown}</span>
        <ChevronDown className="size-4 shrink-0 text-stone-400" aria-hidden />
      </button>
      {open && (
        <div
          className="absolute top-full left-0 z-20 mt-1 w-72 rounded border border-stone-200 bg-white text-sm shadow-lg"
          // Clicks in the list keep the focus in the search field.
          onMouseDown={(e) => {
            if (e.target !== e.currentTarget.querySelector("input")) e.preventDefault();
          }}
        >
          <input
            autoFocus
            type="text"
            role="combobox"
            aria-label={`Search ${label.toLowerCase()}`}
            aria-expanded
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={highlight >= 0 && highlight < offer.items.length ? optionId(listId, highlight) : undefined}
            placeholder="Type to search..."
            value={search}
            onChange={(e) => {
              setSearch(e.target.value);
              setHighlight(0);
            }}
            onKeyDown={onKeyDown}
            className="w-full border-b border-stone-200 px-3 py-2 outline-none"
          />
          <div id={listId} role="listbox" aria-label={label} className="max-h-72 overflow-y-auto py-1">
            {hasClear && option({ kind: "clear" }, 0, "Clear selection", "text-stone-500")}
            {offer.groups.map((group, g) => (
              <div key={group.label} role="group" aria-label={group.label}>
                <div className="px-3 pt-2 pb-1 text-xs font-semibold tracking-wide text-stone-500 uppercase" aria-hidden>
                  {group.label}
                </div>
                {group.accounts.map((account, i) =>
                  option({ kind: "account", account }, (groupStarts[g] ?? 0) + i, accountLabel(account)),
                )}
              </div>
            ))}
            {lastItem?.kind === "create" &&
              option(
                lastItem,
                offer.items.length - 1,
                create.isPending ? "Creating..." : `+ Create "${lastItem.name}"`,
                "text-orange-700",
              )}
            {offer.items.every((item) => item.kind === "clear") && <div className="px-3 py-2 text-stone-500">No matches found</div>}
          </div>
          <ErrorMessage message={create.error?.message} className="px-3 pb-2" />
        </div>
      )}
    </div>
  );
}

function optionId(listId: string, at: number): string {
  return `${listId}-${at}`;
}
