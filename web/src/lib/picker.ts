// What the account picker offers for a search: groups by type, clearing, and a new expense account.
import { accountTypeNames, type Account, type AccountType } from "../api/accounts";

// Categories come first: the picker mostly files spending.
const pickerTypeOrder: readonly AccountType[] = [
  "expense",
  "cogs",
  "income",
  "other_income",
  "other_expense",
  "asset",
  "liability",
  "equity",
];

export interface PickerGroup {
  label: string;
  accounts: Account[];
}

export type PickerItem = { kind: "clear" } | { kind: "account"; account: Account } | { kind: "create"; name: string };

export interface PickerOffer {
  groups: PickerGroup[];
  // Every choice in the order shown, which is the order the arrow keys walk.
  items: PickerItem[];
}

export interface PickerInput {
  accounts: readonly Account[];
  search: string;
  // 0 when none is chosen.
  chosenId: number;
  allowCreate: boolean;
}

export function pickerOffer({ accounts, search, chosenId, allowCreate }: PickerInput): PickerOffer {
  const needle = search.toLowerCase();
  const matching = accounts.filter(
    (account) => account.name.toLowerCase().includes(needle) || account.code.toLowerCase().includes(needle),
  );
  const groups = pickerTypeOrder
    .map((type) => ({
      label: accountTypeNames[type].group,
      accounts: matching.filter((account) => account.account_type === type),
    }))
    .filter((group) => group.accounts.length > 0);

  const items: PickerItem[] = [];
  if (chosenId !== 0 && search === "") items.push({ kind: "clear" });
  for (const group of groups) for (const account of group.accounts) items.push({ kind: "account", account });
  const name = search.trim();
  const named = accounts.some((account) => account.name.toLowerCase() === name.toLowerCase());
  if (allowCreate && name !== "" && !named) items.push({ kind: "create", name });
  return { groups, items };
}

const firstExpenseCode = 6000;
const lastExpenseCode = 6999;

// The code for a new expense account: one past the highest numeric expense code in 6000-6999,
// or 6000 when there is none. When that is past 6999 or taken by an account of another type,
// the lowest free code of the range; null when the range is full.
export function nextExpenseCode(accounts: readonly Account[]): string | null {
  const taken = new Set(accounts.map((account) => account.code));
  let highest = firstExpenseCode - 1;
  for (const account of accounts) {
    if (account.account_type !== "expense" || !/^\d+$/.test(account.code)) continue;
    const code = Number(account.code);
    if (code >= firstExpenseCode && code <= lastExpenseCode && code > highest) highest = code;
  }
  const next = highest + 1;
  if (next <= lastExpenseCode && !taken.has(String(next))) return String(next);
  for (let code = firstExpenseCode; code <= lastExpenseCode; code++) {
    if (!taken.has(String(code))) return String(code);
  }
  return null;
}
