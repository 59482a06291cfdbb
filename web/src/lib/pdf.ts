// Prints a statement to an A4 PDF; the PDF writer loads only when the user first exports.
import type { jsPDF } from "jspdf";
import { formatMoney } from "./money";
import type { Statement, StatementLine, StatementSection } from "./statements";

// Millimetres on an A4 portrait page.
const left = 14;
const amountRight = 196;
const top = 20;
const bottom = 280;
// Cell text sits this far inside its cell; the tables reach out by as much so that their text lines up
// with the head at the left margin and with the result lines at the amount edge.
const cellPad = 2;
const codeWidth = 25;
const amountWidth = 35;
const lightGrey: [number, number, number] = [240, 240, 240];
const periodGrey = 110;
const gapAfterTable = 8;

// The part of the table plugin's record on the document that tells where a table ended.
interface WithLastTable {
  lastAutoTable: { finalY: number };
}

type AutoTable = (typeof import("jspdf-autotable"))["default"];

// The statement as a PDF document, its head naming the business when one is set.
export async function statementPdf(statement: Statement, businessName: string): Promise<jsPDF> {
  const [{ jsPDF }, { default: autoTable }] = await Promise.all([import("jspdf"), import("jspdf-autotable")]);
  const doc = new jsPDF();
  let y = top;

  const business = businessName.trim();
  if (business !== "") {
    doc.setFont("helvetica", "bold").setFontSize(14).text(business, left, y);
    y += 8;
  }
  doc.setFont("helvetica", "normal").setFontSize(18).text(statement.title, left, y);
  y += 7;
  doc.setFontSize(10).setTextColor(periodGrey).text(statement.period, left, y);
  doc.setTextColor(0);
  y += 6;

  for (const part of statement.parts) {
    y = part.kind === "section" ? drawSection(doc, autoTable, statement, part, y) : drawLine(doc, part, y);
  }
  return doc;
}

// Builds the statement's PDF and hands it to the browser as a download.
export async function downloadStatementPdf(statement: Statement, businessName: string, fileName: string): Promise<void> {
  const doc = await statementPdf(statement, businessName);
  doc.save(fileName);
}

function drawSection(doc: jsPDF, autoTable: AutoTable, statement: Statement, section: StatementSection, y: number): number {
  const amount = (text: string) => ({ content: text, styles: { halign: "right" as const } });
  autoTable(doc, {
    startY: y,
    theme: "plain",
    margin: { left: left - cellPad, right: doc.internal.pageSize.getWidth() - amountRight - cellPad },
    styles: { cellPadding: { top: 1.5, bottom: 1.5, left: cellPad, right: cellPad } },
    head: [["Code", section.title, amount(statement.amountHeading)]],
    body: section.rows.map((row) => [row.code, row.name, amount(formatMoney(row.amount))]),
    foot: [["", section.totalLabel, amount(formatMoney(section.total))]],
    showFoot: "lastPage",
    headStyles: { fillColor: lightGrey, fontStyle: "bold" },
    footStyles: { fillColor: lightGrey, fontStyle: "bold" },
    columnStyles: { 0: { cellWidth: codeWidth }, 2: { cellWidth: amountWidth, halign: "right" } },
  });
  return (doc as unknown as WithLastTable).lastAutoTable.finalY + gapAfterTable;
}

function drawLine(doc: jsPDF, line: StatementLine, y: number): number {
  if (y > bottom) {
    doc.addPage();
    y = top;
  }
  doc.setFont("helvetica", "bold").setFontSize(line.size);
  doc.text(line.label, left, y);
  doc.text(formatMoney(line.amount), amountRight, y, { align: "right" });
  return y + gapAfterTable;
}
