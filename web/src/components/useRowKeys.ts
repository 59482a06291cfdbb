// The keys of a table's rows: moving between rows, ticking, splitting, opening the row's picker by typing, and
// keeping the focus on a row when what held it goes away (a saved row, a closed editor, a finished batch).
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { rowKeyAction } from "../lib/rowKeys";
import { openPickerIn } from "./AccountPicker";

interface Options {
  count: number;
  // Opens the split editor of row `index`; rows without one leave this out.
  onSplit?: (index: number) => void;
  // After the picker opened by typing on row `index` chose `accountId` (already passed to the picker's onChange).
  onPicked?: (index: number, accountId: number) => void;
  // Brings row `index` into the page when it is not drawn (a virtual list's scroll, a page change).
  reveal?: (index: number) => void;
}

export interface RowKeys {
  // Put on the table's body.
  setBody: (element: HTMLTableSectionElement | null) => void;
  onKeyDown: (e: KeyboardEvent<HTMLElement>) => void;
  // Put on the screen's outer box: the focus goes there when no row is left.
  setPage: (element: HTMLElement | null) => void;
  helpOpen: boolean;
  closeHelp: () => void;
}

// Rows take the focus from the keys only (no extra Tab stops) and show where it is.
export const rowFocusClass = "outline-none focus:bg-orange-50 focus:shadow-[inset_3px_0_0_var(--color-orange-500)]";

// Put on each row's main line, with `rowFocusClass` among its classes; `index` counts the table's rows from 0.
export function rowProps(index: number) {
  return { tabIndex: -1, "data-row": index };
}

export function useRowKeys({ count, onSplit, onPicked, reveal }: Options): RowKeys {
  const [body, setBody] = useState<HTMLTableSectionElement | null>(null);
  const [page, setPage] = useState<HTMLElement | null>(null);
  const [helpOpen, setHelpOpen] = useState(false);
  // The row that last held the focus, and the element in it, to put the focus back when that element goes.
  const lastRow = useRef(0);
  const lastFocused = useRef<Element | null>(null);
  // A row asked for before it was drawn.
  const pending = useRef<number | null>(null);

  const focusRow = useCallback(
    (index: number) => {
      if (count === 0) {
        page?.focus({ preventScroll: true });
        return;
      }
      const at = Math.min(Math.max(index, 0), count - 1);
      const row = body?.querySelector<HTMLElement>(`[data-row="${at}"]`);
      if (row) row.focus();
      else {
        pending.current = at;
        reveal?.(at);
      }
    },
    [body, page, count, reveal],
  );

  // Where the focus is, kept up to date so a lost focus can be found again.
  useEffect(() => {
    const onFocusIn = (e: FocusEvent) => {
      const target = e.target as Element;
      lastFocused.current = target;
      const row = body?.contains(target) ? target.closest("[data-row]") : null;
      if (row) lastRow.current = Number(row.getAttribute("data-row"));
    };
    // "j" with no row focused starts at the first row.
    const onPageKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== "j" || e.ctrlKey || e.metaKey || e.altKey || e.defaultPrevented || isTyping(e.target)) return;
      if (body?.contains(e.target as Node)) return;
      e.preventDefault();
      focusRow(0);
    };
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("keydown", onPageKey);
    return () => {
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("keydown", onPageKey);
    };
  }, [body, focusRow]);

  // After every drawing, before the browser paints: focus a row asked for once it is drawn, and catch a focus that
  // fell to the page's body because the element holding it was taken away.
  useLayoutEffect(() => {
    if (pending.current !== null) {
      const row = body?.querySelector<HTMLElement>(`[data-row="${pending.current}"]`);
      if (row) {
        pending.current = null;
        row.focus();
      }
      return;
    }
    const gone = lastFocused.current !== null && !lastFocused.current.isConnected;
    const fallen = document.activeElement === null || document.activeElement === document.body;
    if (gone && fallen) focusRow(lastRow.current);
  });

  function onKeyDown(e: KeyboardEvent<HTMLElement>) {
    if (e.defaultPrevented || isTyping(e.target)) return;
    const row = (e.target as Element).closest<HTMLElement>("[data-row]");
    if (!row || !body?.contains(row)) {
      if (e.key === "Escape") setHelpOpen(false);
      return;
    }
    const index = Number(row.getAttribute("data-row"));
    if (e.key === "Escape" && helpOpen) {
      setHelpOpen(false);
      return;
    }
    const action = rowKeyAction(e, onSplit !== undefined);
    if (!action) return;
    e.preventDefault();
    switch (action.kind) {
      case "move":
        focusRow(index + action.by);
        break;
      case "split":
        onSplit?.(index);
        break;
      case "tick":
        row.querySelector<HTMLInputElement>("input[type=checkbox]:not(:disabled)")?.click();
        break;
      case "help":
        setHelpOpen((open) => !open);
        break;
      case "pick":
        openPickerIn(row, {
          search: action.search,
          back: row,
          onPicked: (accountId) => {
            onPicked?.(index, accountId);
            focusRow(index + 1);
          },
        });
        break;
    }
  }

  return {
    setBody,
    onKeyDown,
    setPage,
    helpOpen,
    closeHelp: () => setHelpOpen(false),
  };
}

// Keys typed into a field belong to the field.
function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}
