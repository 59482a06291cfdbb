// What the account picker offers for a search: groups by type, clearing, and a new category account.
import { accountTypeNames, categoryCodeRanges, type Account, type AccountType, type CategoryType } from "../api/accounts";

// The codes, first to last, from which a new account of a kind takes its code.
export interface CodeRange {
  first: number;
  last: number;
}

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

// The code for a new category account of `type`: one past the highest numeric code of that type in
// its range (6000-6999 for expense, 4000-4999 for income), or the range's first code when there is
// none. When that is past the range or taken by an account of another type, the lowest free code of
// the range; null when the range is full.
export function nextCategoryCode(accounts: readonly Account[], type: CategoryType): string | null {
  return nextCode(accounts, type, categoryCodeRanges[type]);
}

// The code for a new account of `type` in the range `first` to `last`, chosen as nextCategoryCode says.
export function nextCode(accounts: readonly Account[], type: AccountType, { first, last }: CodeRange): string | null {
  const taken = new Set(accounts.map((account) => account.code));
  let highest = first - 1;
  for (const account of accounts) {
    if (account.account_type !== type || !/^\d+$/.test(account.code)) continue;
    const code = Number(account.code);
    if (code >= first && code <= last && code > highest) highest = code;
  }
  const next = highest + 1;
  if (next <= last && !taken.has(String(next))) return String(next);
  for (let code = first; code <= last; code++) {
    if (!taken.has(String(code))) return String(code);
  }
  return null;
}
