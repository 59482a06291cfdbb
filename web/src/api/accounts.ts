// The chart of accounts and one account's ledger.
import { queryOptions } from "@tanstack/react-query";
import { request } from "./client";
import type { ReconStatus } from "./journal";
import { queryKeys } from "./keys";
import { withQuery, type Pagination } from "./query";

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

// The account list as the screens cache it: every account under "accounts", a type below it.
export function accountsQuery(filter: AccountFilter = {}) {
  return queryOptions({
    queryKey: filter.type ? [...queryKeys.accounts, filter.type] : queryKeys.accounts,
    queryFn: () => listAccounts(filter),
  });
}
