import type { jsPDF } from "jspdf";
import { describe, expect, it } from "vitest";
import type { BalanceSheetReport, PnLReport } from "../api/reports";
import { statementPdf } from "./pdf";
import { balanceSheetStatement, pnlStatement } from "./statements";

const pnl: PnLReport = {
  from: "2026-01-01",
  to: "2026-03-31",
  income: [{ account_id: 28, code: "4000", name: "Sales/Revenue", account_type: "income", balance: 100000 }],
  cogs: null,
  expenses: [{ account_id: 62, code: "6700", name: "Rent or Lease", account_type: "expense", balance: 140000 }],
  other_income: null,
  other_expense: null,
  total_income: 100000,
  total_cogs: 0,
  gross_profit: 100000,
  total_expenses: 140000,
  total_other_income: 0,
  total_other_expense: 0,
  net_income: -40000,
};

// The texts the document draws, in drawing order (the writer leaves its streams uncompressed).
function drawnTexts(doc: { output: () => string }): string[] {
  return [...doc.output().matchAll(/\((.*?)\) Tj/g)].map((m) => m[1] ?? "").filter((text) => text !== "");
}

const pointsPerMm = 72 / 25.4;

interface DrawnText {
  text: string;
  // Millimetres from the page's left edge.
  left: number;
  right: number;
}

// Where each text lands: the writer emits "/F1 10 Tf ... x y Td (text) Tj", in points; F2 is the bold face.
function placedTexts(doc: jsPDF): DrawnText[] {
  const placed: DrawnText[] = [];
  for (const m of doc.output().matchAll(/\/F(\d+) ([\d.]+) Tf[^]*?([\d.]+) [\d.]+ Td\n\((.*?)\) Tj/g)) {
    const [, face, size, x, text = ""] = m;
    if (text === "") continue;
    doc.setFont("helvetica", face === "2" ? "bold" : "normal");
    const width = doc.getStringUnitWidth(text.replace(/\\/g, "")) * Number(size);
    placed.push({ text, left: Number(x) / pointsPerMm, right: (Number(x) + width) / pointsPerMm });
  }
  return placed;
}

describe("statementPdf", () => {
  it("lines up names at the left margin and amounts at 196 mm", async () => {
    const placed = placedTexts(await statementPdf(pnlStatement(pnl), "Acme"));
    // Two sections of one row and a total each, the two result lines, the two column headings.
    const amounts = placed.filter((p) => /^\\?\(?\$/.test(p.text) || p.text === "Amount");
    expect(amounts.length).toBe(8);
    for (const a of amounts) expect(a.right, a.text).toBeCloseTo(196, 0);
    const atMargin = ["Acme", "Profit & Loss", "2026-01-01 to 2026-03-31", "Code", "4000", "Gross Profit", "Net Income"];
    for (const text of atMargin) expect(placed.find((p) => p.text === text)?.left, text).toBeCloseTo(14, 1);
  });

  it("prints the profit and loss with its head, tables and result lines", async () => {
    const doc = await statementPdf(pnlStatement(pnl), "Acme & Sons, LLC");
    expect(doc.output().startsWith("%PDF-")).toBe(true);
    expect(drawnTexts(doc)).toEqual([
      "Acme & Sons, LLC",
      "Profit & Loss",
      "2026-01-01 to 2026-03-31",
      "Code",
      "Income",
      "Amount",
      "4000",
      "Sales/Revenue",
      "$1,000.00",
      "Total Income",
      "$1,000.00",
      "Gross Profit",
      "$1,000.00",
      "Code",
      "Expenses",
      "Amount",
      "6700",
      "Rent or Lease",
      "$1,400.00",
      "Total Expenses",
      "$1,400.00",
      "Net Income",
      "\\($400.00\\)",
    ]);
  });

  it("prints the balance sheet without a business line when none is set", async () => {
    const sheet: BalanceSheetReport = {
      as_of: "2026-03-31",
      assets: null,
      liabilities: null,
      equity: null,
      total_assets: 0,
      total_liabilities: 0,
      total_equity: 0,
      net_income: 0,
      retained_earnings: 0,
      current_year_net_income: 0,
    };
    const texts = drawnTexts(await statementPdf(balanceSheetStatement(sheet), " "));
    // Each table carries its section's title.
    expect(texts.slice(0, 6)).toEqual(["Balance Sheet", "As of 2026-03-31", "Code", "Assets", "Balance", "Total Assets"]);
    expect(texts).toContain("Liabilities");
    expect(texts).toContain("Equity");
    expect(texts.slice(-2)).toEqual(["Total Liabilities + Equity", "$0.00"]);
  });
});
