// The financial statements and the dashboard's figures, all computed by the server from the lines.
import { queryOptions } from "@tanstack/react-query";
import type { AccountType } from "./accounts";
import { request } from "./client";
import type { DateRange } from "../lib/dates";
import { reportKeys } from "./keys";

// One account's row of a statement; `balance` is signed as its section reads it.
export interface AccountTotal {
  account_id: number;
  code: string;
  name: string;
  account_type: string;
  balance: number;
}

// Sections without rows arrive as null.
export interface PnLReport {
  from: string;
  to: string;
  income: AccountTotal[] | null;
  cogs: AccountTotal[] | null;
  expenses: AccountTotal[] | null;
  other_income: AccountTotal[] | null;
  other_expense: AccountTotal[] | null;
  total_income: number;
  total_cogs: number;
  gross_profit: number;
  total_expenses: number;
  total_other_income: number;
  total_other_expense: number;
  net_income: number;
}

// `total_equity` already holds `net_income`, which is no row of `equity`.
export interface BalanceSheetReport {
  as_of: string;
  assets: AccountTotal[] | null;
  liabilities: AccountTotal[] | null;
  equity: AccountTotal[] | null;
  total_assets: number;
  total_liabilities: number;
  total_equity: number;
  net_income: number;
  // Net income split at 1 January of the as-of year: the years before it, and this year up to the as-of date.
  retained_earnings: number;
  current_year_net_income: number;
}

export interface MonthBucket {
  // YYYY-MM
  month: string;
  total_income: number;
  total_expense: number;
  net_cash_flow: number;
}

export interface ExpenseCategory {
  account_id: number;
  name: string;
  total: number;
}

// This month against the last; `delta_pct` has one decimal and is 0 when last month was 0.
export interface DeltaCard {
  current_month: number;
  previous_month: number;
  delta_pct: number;
}

// `points` are raw month-end balances (debits minus credits), oldest first.
export interface AccountSparkline {
  account_id: number;
  name: string;
  account_type: string;
  balance: number;
  points: number[];
}

// An account holding cash, with its balance in cents.
export interface CashAccount {
  account_id: number;
  code: string;
  name: string;
  balance: number;
}

export interface DashboardData {
  // The last twelve months, the current one last.
  months: MonthBucket[];
  top_expenses: ExpenseCategory[] | null;
  revenue_delta: DeltaCard;
  expense_delta: DeltaCard;
  net_income_delta: DeltaCard;
  sparklines: AccountSparkline[] | null;
  // Ordered by code.
  cash_accounts: CashAccount[];
  type_balances: TypeBalances;
}

// Every account's balance added to its type, signed as the chart of accounts signs it.
export interface TypeBalances {
  asset: number;
  liability: number;
  equity: number;
  income: number;
  expense: number;
}

// One account's net balance at a date on its natural side: exactly one of `debit` and `credit` is non-zero.
export interface TrialBalanceRow {
  account_id: number;
  code: string;
  name: string;
  account_type: AccountType;
  debit: number;
  credit: number;
}

// Every account with a balance, ordered by code; the totals are equal whenever the book balances.
export interface TrialBalanceReport {
  as_of: string;
  rows: TrialBalanceRow[];
  total_debit: number;
  total_credit: number;
}

export type PnLSectionType = "income" | "cogs" | "expense" | "other_income" | "other_expense";

// `amounts` line up with the report's `months`; `total` is their sum.
export interface PnLMonthRow {
  account_id: number;
  code: string;
  name: string;
  amounts: number[];
  total: number;
}

export interface PnLMonthSection {
  type: PnLSectionType;
  label: string;
  rows: PnLMonthRow[];
  totals: number[];
  total: number;
}

// The profit and loss with one column per calendar month touching the range (YYYY-MM), signed as
// the totals view signs it; all five sections always come, in order.
export interface PnLByMonthReport {
  from: string;
  to: string;
  months: string[];
  sections: PnLMonthSection[];
  net_income: number[];
  net_income_total: number;
}

export function getPnL(range: DateRange): Promise<PnLReport> {
  return request("GET", `/reports/pnl?${new URLSearchParams({ from: range.from, to: range.to })}`);
}

export function getBalanceSheet(asOf: string): Promise<BalanceSheetReport> {
  return request("GET", `/reports/balance-sheet?${new URLSearchParams({ as_of: asOf })}`);
}

export function getTrialBalance(asOf: string): Promise<TrialBalanceReport> {
  return request("GET", `/reports/trial-balance?${new URLSearchParams({ as_of: asOf })}`);
}

export function getPnLByMonth(range: DateRange): Promise<PnLByMonthReport> {
  return request("GET", `/reports/pnl-by-month?${new URLSearchParams({ from: range.from, to: range.to })}`);
}

export function getDashboard(): Promise<DashboardData> {
  return request("GET", "/reports/dashboard");
}

export function pnlQuery(range: DateRange) {
  return queryOptions({
    queryKey: reportKeys.pnl(range),
    queryFn: () => getPnL(range),
    enabled: range.from !== "" && range.to !== "",
  });
}

export function balanceSheetQuery(asOf: string) {
  return queryOptions({
    queryKey: reportKeys.balanceSheet(asOf),
    queryFn: () => getBalanceSheet(asOf),
    enabled: asOf !== "",
  });
}

export function trialBalanceQuery(asOf: string) {
  return queryOptions({
    queryKey: reportKeys.trialBalance(asOf),
    queryFn: () => getTrialBalance(asOf),
    enabled: asOf !== "",
  });
}

export function pnlByMonthQuery(range: DateRange) {
  return queryOptions({
    queryKey: reportKeys.pnlByMonth(range),
    queryFn: () => getPnLByMonth(range),
    enabled: range.from !== "" && range.to !== "",
  });
}

export function dashboardQuery() {
  return queryOptions({ queryKey: reportKeys.dashboard(), queryFn: getDashboard });
}
