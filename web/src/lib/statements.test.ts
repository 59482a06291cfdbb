import { describe, expect, it } from "vitest";
import type { BalanceSheetReport, PnLReport } from "../api/reports";
import {
  balanceSheetFileName,
  balanceSheetStatement,
  businessSlug,
  isBalanced,
  pnlFileName,
  pnlRangeFrom,
  pnlStatement,
  type StatementPart,
} from "./statements";

const emptyPnL: PnLReport = {
  from: "2026-01-01",
  to: "2026-03-31",
  income: null,
  cogs: null,
  expenses: null,
  other_income: null,
  other_expense: null,
  total_income: 0,
  total_cogs: 0,
  gross_profit: 0,
  total_expenses: 0,
  total_other_income: 0,
  total_other_expense: 0,
  net_income: 0,
};

const sales = { account_id: 28, code: "4000", name: "Sales/Revenue", account_type: "income", balance: 100000 };
const rent = { account_id: 62, code: "6700", name: "Rent or Lease", account_type: "expense", balance: 40000 };

// What a reader sees of the parts: the headings and figures, in order.
function outline(parts: StatementPart[]): string[] {
  return parts.map((p) =>
    p.kind === "line" ? `${p.label} ${p.amount}` : `${p.title}[${p.rows.map((r) => r.name).join(",")}] ${p.totalLabel} ${p.total}`,
  );
}

describe("pnlStatement", () => {
  it("keeps the result lines and leaves out empty sections", () => {
    const statement = pnlStatement(emptyPnL);
    expect(statement.period).toBe("2026-01-01 to 2026-03-31");
    expect(outline(statement.parts)).toEqual(["Gross Profit 0", "Net Income 0"]);
  });

  it("orders the sections around the result lines", () => {
    const report: PnLReport = {
      ...emptyPnL,
      income: [sales],
      expenses: [rent],
      other_expense: [{ ...rent, account_id: 74, code: "8100", name: "Penalties & Fines", balance: -500 }],
      total_income: 100000,
      gross_profit: 100000,
      total_expenses: 40000,
      total_other_expense: -500,
      net_income: 60500,
    };
    expect(outline(pnlStatement(report).parts)).toEqual([
      "Income[Sales/Revenue] Total Income 100000",
      "Gross Profit 100000",
      "Expenses[Rent or Lease] Total Expenses 40000",
      "Other Expenses[Penalties & Fines] Total Other Expenses -500",
      "Net Income 60500",
    ]);
  });
});

describe("balanceSheetStatement", () => {
  const report: BalanceSheetReport = {
    as_of: "2026-03-31",
    assets: [{ account_id: 2, code: "1010", name: "Checking", account_type: "asset", balance: 65000 }],
    liabilities: null,
    equity: [{ account_id: 24, code: "3000", name: "Opening Balance Equity", account_type: "equity", balance: 5000 }],
    total_assets: 65000,
    total_liabilities: 0,
    total_equity: 65000,
    net_income: 60000,
    retained_earnings: 45000,
    current_year_net_income: 15000,
  };

  it("shows every section, and the earlier years' and this year's results apart as rows of equity", () => {
    const statement = balanceSheetStatement(report);
    expect(statement.period).toBe("As of 2026-03-31");
    expect(outline(statement.parts)).toEqual([
      "Assets[Checking] Total Assets 65000",
      "Liabilities[] Total Liabilities 0",
      "Equity[Opening Balance Equity,Retained Earnings,Current Year Net Income] Total Equity 65000",
      "Total Liabilities + Equity 65000",
    ]);
    expect(isBalanced(report)).toBe(true);
  });

  it("leaves out a zero result and notices an imbalance", () => {
    const firstYear = { ...report, retained_earnings: 0, current_year_net_income: 60000 };
    expect(outline(balanceSheetStatement(firstYear).parts)[2]).toBe(
      "Equity[Opening Balance Equity,Current Year Net Income] Total Equity 65000",
    );
    const lopsided = { ...report, net_income: 0, retained_earnings: 0, current_year_net_income: 0, total_equity: 5000 };
    expect(outline(balanceSheetStatement(lopsided).parts)[2]).toBe("Equity[Opening Balance Equity] Total Equity 5000");
    expect(isBalanced(lopsided)).toBe(false);
  });
});

describe("PDF file names", () => {
  const cases = [
    { business: "", pnl: "profit-and-loss-2026-01-01-to-2026-03-31.pdf", sheet: "balance-sheet-2026-03-31.pdf" },
    {
      business: "Acme & Sons, LLC",
      pnl: "acme-sons-llc-profit-and-loss-2026-01-01-to-2026-03-31.pdf",
      sheet: "acme-sons-llc-balance-sheet-2026-03-31.pdf",
    },
    { business: "  Café №5 ", pnl: "caf-5-profit-and-loss-2026-01-01-to-2026-03-31.pdf", sheet: "caf-5-balance-sheet-2026-03-31.pdf" },
    // Nothing of the name survives: no stray dash in front.
    { business: "!!!", pnl: "profit-and-loss-2026-01-01-to-2026-03-31.pdf", sheet: "balance-sheet-2026-03-31.pdf" },
  ];
  for (const c of cases) {
    it(`names the files of ${JSON.stringify(c.business)}`, () => {
      expect(pnlFileName(c.business, { from: "2026-01-01", to: "2026-03-31" })).toBe(c.pnl);
      expect(balanceSheetFileName(c.business, "2026-03-31")).toBe(c.sheet);
    });
  }

  it("reduces a business name to its letters and digits", () => {
    expect(businessSlug("--Tally  Fox 2--")).toBe("tally-fox-2");
  });
});

describe("pnlRangeFrom", () => {
  const now = new Date(2026, 2, 5, 23, 30);
  const yearToDate = { from: "2026-01-01", to: "2026-03-05" };
  const cases = [
    { name: "a remembered range", stored: '{"from":"2025-04-01","to":"2025-06-30"}', want: { from: "2025-04-01", to: "2025-06-30" } },
    { name: "nothing remembered", stored: null, want: yearToDate },
    { name: "one date cleared", stored: '{"from":"","to":"2025-06-30"}', want: yearToDate },
    { name: "not a date", stored: '{"from":"2025-4-1","to":"2025-06-30"}', want: yearToDate },
    { name: "not JSON", stored: "2025-04-01", want: yearToDate },
    { name: "JSON of another shape", stored: '["2025-04-01","2025-06-30"]', want: yearToDate },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(pnlRangeFrom(c.stored, now)).toEqual(c.want);
    });
  }
});
