// The chart of accounts and one account's ledger.
import { queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { request } from "./client";
import type { ReconStatus } from "./journal";
import {
  accountKeys,
  forecastKeys,
  journalKeys,
  journalLineKeys,
  reconciliationKeys,
  reportKeys,
  ruleKeys,
  uncategorizedKeys,
} from "./keys";
import { withQuery, type Pagination } from "./query";
import { invalidateKeys, useChange } from "./query-client";

export type AccountType = "asset" | "liability" | "equity" | "income" | "cogs" | "expense" | "other_income" | "other_expense";

// How the screens name each account type: `label` for one account's type, `group` over a list of such accounts.
export const accountTypeNames: Readonly<Record<AccountType, { label: string; group: string }>> = {
  asset: { label: "Asset", group: "Assets" },
  liability: { label: "Liability", group: "Liabilities" },
  equity: { label: "Equity", group: "Equity" },
  income: { label: "Income", group: "Income" },
  cogs: { label: "COGS", group: "Cost of Goods Sold" },
  expense: { label: "Expense", group: "Expenses" },
  other_income: { label: "Other Income", group: "Other Income" },
  other_expense: { label: "Other Expense", group: "Other Expense" },
};

// The order in which lists show the account types.
export const accountTypeOrder: readonly AccountType[] = [
  "asset",
  "liability",
  "equity",
  "income",
  "cogs",
  "expense",
  "other_income",
  "other_expense",
];

export interface Account {
  id: number;
  code: string;
  name: string;
  account_type: AccountType;
  parent_id: number | null;
  placeholder: boolean;
  active: boolean;
  // Cents, positive on the account's normal side.
  balance: number;
  created_at: string;
  updated_at: string;
}

// Imports park what they cannot place here; nothing is posted to it by hand.
export const uncategorizedCode = "9000";

// Whether lines may be posted to the account by choice: active, not a heading, not the parking account.
export function isPostable(account: Account): boolean {
  return account.active && !account.placeholder && account.code !== uncategorizedCode;
}

// How a choice of accounts names one: "1010 - Checking".
export function accountLabel(account: Pick<Account, "code" | "name">): string {
  return `${account.code} - ${account.name}`;
}

export interface AccountFilter {
  type?: AccountType;
}

export interface CreateAccountRequest {
  code: string;
  name: string;
  account_type: AccountType;
  placeholder: boolean;
}

export interface UpdateAccountRequest {
  name?: string;
  active?: boolean;
  parent_id?: number;
  // Refused for an account with journal lines.
  account_type?: AccountType;
}

export interface LedgerRow {
  line_id: number;
  entry_id: number;
  date: string;
  entry_memo: string;
  line_memo: string;
  debit: number;
  credit: number;
  // The account's balance after this line, over the matching lines only.
  balance: number;
  recon_status: ReconStatus;
}

export interface LedgerQuery {
  from?: string;
  to?: string;
  memo?: string;
  // Cents; a line matches when its debit or its credit is exactly this.
  amount?: number;
  page: number;
  per_page: number;
  sort: "asc" | "desc";
}

export interface LedgerPage {
  data: LedgerRow[];
  filtered_balance: number;
  pagination: Pagination;
}

export function listAccounts(filter: AccountFilter = {}): Promise<Account[]> {
  return request("GET", withQuery("/accounts", { type: filter.type }));
}

export function getAccount(id: number): Promise<Account> {
  return request("GET", `/accounts/${id}`);
}

export function createAccount(account: CreateAccountRequest): Promise<Account> {
  return request("POST", "/accounts", account);
}

export function updateAccount(id: number, changes: UpdateAccountRequest): Promise<Account> {
  return request("PUT", `/accounts/${id}`, changes);
}

export function getAccountLedger(id: number, query: LedgerQuery): Promise<LedgerPage> {
  return request("GET", withQuery(`/accounts/${id}/ledger`, { ...query }));
}

export function accountsQuery(filter: AccountFilter = {}) {
  return queryOptions({ queryKey: accountKeys.list(filter), queryFn: () => listAccounts(filter) });
}

export function accountQuery(id: number) {
  return queryOptions({ queryKey: accountKeys.detail(id), queryFn: () => getAccount(id) });
}

export function ledgerQuery(id: number, query: LedgerQuery) {
  return queryOptions({ queryKey: accountKeys.ledger(id, query), queryFn: () => getAccountLedger(id, query) });
}

// A new account has no lines yet: only the account lists change.
const accountAdded = [accountKeys.lists()];

export function useCreateAccount() {
  return useChange(createAccount, accountAdded);
}

// The kinds of account a picker makes in place: money out files as expense, money in as income.
export type CategoryType = "expense" | "income";

// The code range of each kind of category the picker makes.
export const categoryCodeRanges: Readonly<Record<CategoryType, { first: number; last: number }>> = {
  expense: { first: 6000, last: 6999 },
  income: { first: 4000, last: 4999 },
};

// A category account named in place, of `account_type`, under `code`: the next free code of its kind, null when
// none is left. `onCreated` runs once the account lists have been read again, so the screens offer the new account.
export function useCreateCategoryAccount(onCreated: (account: Account) => void) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async ({ name, code, account_type }: { name: string; code: string | null; account_type: CategoryType }) => {
      const { first, last } = categoryCodeRanges[account_type];
      if (code === null) throw new Error(`no free ${account_type} account code between ${first} and ${last}`);
      return createAccount({ code, name, account_type, placeholder: false });
    },
    onSuccess: async (account) => {
      await invalidateKeys(queryClient, accountAdded);
      onCreated(account);
    },
  });
}

// The name shows wherever the account's lines, totals, rules or queue rows do; no amount changes,
// so balances and ledgers stay.
function accountShownKeys(id: number) {
  return [
    accountKeys.lists(),
    accountKeys.detail(id),
    journalKeys.all,
    journalLineKeys.all,
    reconciliationKeys.all,
    reportKeys.all,
    forecastKeys.all,
    ruleKeys.all,
    uncategorizedKeys.list(),
    uncategorizedKeys.fuzzySuggestions(),
    uncategorizedKeys.smartBatch(),
  ];
}

export function useRenameAccount(id: number) {
  return useChange((name: string) => updateAccount(id, { name }), accountShownKeys(id));
}

// A new type signs the account's balance and moves it between report sections; a retired account
// leaves the choices of every screen. Only accounts without lines change type, so no ledger moves.
export function useChangeAccount(id: number, onDone?: (saved: Account) => void) {
  return useChange(
    (changes: Pick<UpdateAccountRequest, "account_type" | "active">) => updateAccount(id, changes),
    accountShownKeys(id),
    onDone,
  );
}
