// The open account picker: a search field over a listbox of accounts, drawn once for whichever picker is open.
// It floats over the page (in the document's body), so a table's scrolling box never clips it.
import { useEffect, useId, useLayoutEffect, useState, type FocusEvent, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { useQuery } from "@tanstack/react-query";
import { Check } from "lucide-react";
import { accountLabel, accountsQuery, useCreateCategoryAccount, type Account, type CategoryType } from "../api/accounts";
import { nextCategoryCode, pickerOffer, type PickerItem } from "../lib/picker";
import { ErrorMessage } from "./ErrorMessage";

export interface PickerListProps {
  accounts: readonly Account[];
  value: number;
  label: string;
  allowCreate: boolean;
  createType: CategoryType;
  // The text already typed when the list opens.
  search: string;
  // The button the list hangs under.
  anchor: HTMLElement;
  onChoose: (accountId: number) => void;
  // Escape, Tab or a click elsewhere.
  onClose: (how: "escape" | "away") => void;
}

const listWidth = 288;

export function PickerList({
  accounts,
  value,
  label,
  allowCreate,
  createType,
  search: typed,
  anchor,
  onChoose,
  onClose,
}: PickerListProps) {
  const [search, setSearch] = useState(typed);
  const offer = pickerOffer({ accounts, search, chosenId: value, allowCreate });
  // Index into the offered items; -1 for none. Typed text lights the first match, else the chosen account.
  const [highlight, setHighlight] = useState(() =>
    typed !== "" ? 0 : offer.items.findIndex((item) => item.kind === "account" && item.account.id === value),
  );
  const listId = useId();
  const place = useAnchorPlace(anchor);

  // The lit entry stays in view as the arrows move it through a long list.
  useEffect(() => {
    if (highlight >= 0) document.getElementById(optionId(listId, highlight))?.scrollIntoView({ block: "nearest" });
  }, [highlight, listId]);

  const all = useQuery(accountsQuery());
  const create = useCreateCategoryAccount((account) => onChoose(account.id));

  function pick(item: PickerItem | undefined) {
    if (item === undefined) return;
    if (item.kind === "clear") onChoose(0);
    else if (item.kind === "account") onChoose(item.account.id);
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
      onClose("escape");
    } else if (e.key === "Tab") {
      // The list stands at the end of the page: Tab goes on from its button instead, as the browser does it.
      onClose("away");
      anchor.focus();
    }
  }

  // Tab, or a click anywhere outside, takes the focus out of the list. A click on its own button toggles it.
  function onBlur(e: FocusEvent<HTMLDivElement>) {
    const to = e.relatedTarget;
    if (!e.currentTarget.contains(to) && to !== anchor) onClose("away");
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

  return createPortal(
    <div
      onBlur={onBlur}
      style={{ position: "fixed", ...place, width: listWidth }}
      className="z-50 rounded border border-stone-200 bg-white text-sm shadow-lg"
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
            {group.accounts.map((account, i) => option({ kind: "account", account }, (groupStarts[g] ?? 0) + i, accountLabel(account)))}
          </div>
        ))}
        {lastItem?.kind === "create" &&
          option(lastItem, offer.items.length - 1, create.isPending ? "Creating..." : `+ Create "${lastItem.name}"`, "text-orange-700")}
        {offer.items.every((item) => item.kind === "clear") && <div className="px-3 py-2 text-stone-500">No matches found</div>}
      </div>
      <ErrorMessage message={create.error?.message} className="px-3 pb-2" />
    </div>,
    document.body,
  );
}

function optionId(listId: string, at: number): string {
  return `${listId}-${at}`;
}

// The most the open list takes: the search field over a listbox of at most 18rem.
const listMaxHeight = 340;

interface Place {
  // One of the two is set: the list hangs under its button, or stands over it when the room below is short.
  top?: number;
  bottom?: number;
  left: number;
}

// Where the list stands in the window: under its button (over it near the window's foot), kept inside the window's
// width, and following the button when anything under it scrolls.
function useAnchorPlace(anchor: HTMLElement): Place {
  const [place, setPlace] = useState<Place>({ top: 0, left: 0 });
  useLayoutEffect(() => {
    const measure = () => {
      const box = anchor.getBoundingClientRect();
      const below = window.innerHeight - box.bottom;
      const left = Math.max(0, Math.min(box.left, window.innerWidth - listWidth));
      const next: Place =
        below < listMaxHeight && box.top > below ? { bottom: window.innerHeight - box.top + 4, left } : { top: box.bottom + 4, left };
      setPlace((now) => (now.top === next.top && now.bottom === next.bottom && now.left === next.left ? now : next));
    };
    measure();
    document.addEventListener("scroll", measure, { capture: true, passive: true });
    window.addEventListener("resize", measure);
    return () => {
      document.removeEventListener("scroll", measure, { capture: true });
      window.removeEventListener("resize", measure);
    };
  }, [anchor]);
  return place;
}
