// The two financial statements laid out once, for the screen and for the PDF alike.
import type { AccountTotal, BalanceSheetReport, PnLReport, PnLSectionType } from "../api/reports";
import type { DateRange } from "./dates";
import { localDateText } from "./dates";

// One row of a table; the balance sheet's net income row belongs to no account.
export interface StatementRow {
  accountId: number | null;
  code: string;
  name: string;
  amount: number;
}

export interface StatementSection {
  kind: "section";
  title: string;
  rows: StatementRow[];
  totalLabel: string;
  total: number;
}

// A result line between or after the sections; `size` is its printed size in points.
export interface StatementLine {
  kind: "line";
  label: string;
  amount: number;
  size: number;
}

export type StatementPart = StatementSection | StatementLine;

export interface Statement {
  title: string;
  period: string;
  amountHeading: string;
  parts: StatementPart[];
}

function rowsOf(totals: AccountTotal[] | null): StatementRow[] {
  return (totals ?? []).map((t) => ({ accountId: t.account_id, code: t.code, name: t.name, amount: t.balance }));
}

function section(title: string, totals: AccountTotal[] | null, totalLabel: string, total: number): StatementSection {
  return { kind: "section", title, rows: rowsOf(totals), totalLabel, total };
}

// An income statement shows only the sections that hold something.
function hasContent(part: StatementPart): boolean {
  return part.kind === "line" || part.rows.length > 0 || part.total !== 0;
}

// The line under each section of the profit and loss, in the totals and the monthly view alike.
export const pnlTotalLabels: Readonly<Record<PnLSectionType, string>> = {
  income: "Total Income",
  cogs: "Total COGS",
  expense: "Total Expenses",
  other_income: "Total Other Income",
  other_expense: "Total Other Expenses",
};

export const netIncomeLabel = "Net Income";

export function pnlStatement(report: PnLReport): Statement {
  const parts: StatementPart[] = [
    section("Income", report.income, pnlTotalLabels.income, report.total_income),
    section("Cost of Goods Sold", report.cogs, pnlTotalLabels.cogs, report.total_cogs),
    { kind: "line", label: "Gross Profit", amount: report.gross_profit, size: 11 },
    section("Expenses", report.expenses, pnlTotalLabels.expense, report.total_expenses),
    section("Other Income", report.other_income, pnlTotalLabels.other_income, report.total_other_income),
    section("Other Expenses", report.other_expense, pnlTotalLabels.other_expense, report.total_other_expense),
    { kind: "line", label: netIncomeLabel, amount: report.net_income, size: 13 },
  ];
  return {
    title: "Profit & Loss",
    period: `${report.from} to ${report.to}`,
    amountHeading: "Amount",
    parts: parts.filter(hasContent),
  };
}

// Liabilities and equity together, the figure the assets must equal.
export function liabilitiesAndEquity(report: BalanceSheetReport): number {
  return report.total_liabilities + report.total_equity;
}

export function isBalanced(report: BalanceSheetReport): boolean {
  return report.total_assets === liabilitiesAndEquity(report);
}

const retainedEarningsLabel = "Retained Earnings";
const currentYearNetIncomeLabel = "Current Year Net Income";

export function balanceSheetStatement(report: BalanceSheetReport): Statement {
  const equity = section("Equity", report.equity, "Total Equity", report.total_equity);
  // The result of earlier years and of this one are part of equity's total but no account of it.
  const results = [
    { name: retainedEarningsLabel, amount: report.retained_earnings },
    { name: currentYearNetIncomeLabel, amount: report.current_year_net_income },
  ];
  for (const { name, amount } of results) {
    if (amount !== 0) equity.rows.push({ accountId: null, code: "", name, amount });
  }
  return {
    title: "Balance Sheet",
    period: `As of ${report.as_of}`,
    amountHeading: "Balance",
    parts: [
      section("Assets", report.assets, "Total Assets", report.total_assets),
      section("Liabilities", report.liabilities, "Total Liabilities", report.total_liabilities),
      equity,
      { kind: "line", label: "Total Liabilities + Equity", amount: liabilitiesAndEquity(report), size: 12 },
    ],
  };
}

// "Acme & Sons, LLC" becomes "acme-sons-llc": lower case, a dash for every run of other characters.
export function businessSlug(businessName: string): string {
  return businessName
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
}

// A name that leaves nothing after the reduction would only add a stray leading dash.
function withBusiness(businessName: string, fileName: string): string {
  const slug = businessSlug(businessName);
  return slug === "" ? fileName : `${slug}-${fileName}`;
}

export function pnlFileName(businessName: string, range: DateRange): string {
  return withBusiness(businessName, `profit-and-loss-${range.from}-to-${range.to}.pdf`);
}

export function balanceSheetFileName(businessName: string, asOf: string): string {
  return withBusiness(businessName, `balance-sheet-${asOf}.pdf`);
}

// The browser keeps the profit-and-loss range between visits under this key.
export const pnlRangeStorageKey = "tallyfox.pnl-range";

const dateText = /^\d{4}-\d{2}-\d{2}$/;

// The remembered range when both its dates read as dates, else 1 January of this year to today.
export function pnlRangeFrom(stored: string | null, now: Date): DateRange {
  try {
    const parsed: unknown = JSON.parse(stored ?? "null");
    if (typeof parsed === "object" && parsed !== null && "from" in parsed && "to" in parsed) {
      const { from, to } = parsed;
      if (typeof from === "string" && typeof to === "string" && dateText.test(from) && dateText.test(to)) {
        return { from, to };
      }
    }
  } catch {
    // Not JSON: start from this year.
  }
  return { from: localDateText(new Date(now.getFullYear(), 0, 1)), to: localDateText(now) };
}
