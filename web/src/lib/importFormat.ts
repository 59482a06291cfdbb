// Which statement format a chosen file is, guessed from its first bytes so the import screen can preselect it.
import type { StatementFormat } from "../api/imports";

// Enough of a file for its header row, or for a bank download's header block and opening tag.
export const detectionBytes = 8192;

const byteOrderMark = "\uFEFF";

// The first CSV record's cells, trimmed, with quotes read as a strict CSV reader reads them; a quoted cell may
// hold a line break.
export function headerCells(text: string): string[] {
  const cells: string[] = [];
  let cell = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if (quoted) {
      if (c !== '"') cell += c;
      else if (text[i + 1] === '"') cell += text[++i];
      else quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === ",") {
      cells.push(cell.trim());
      cell = "";
    } else if (c === "\n" || c === "\r") break;
    else cell += c;
  }
  cells.push(cell.trim());
  return cells;
}

// Bank downloads are known by content, whatever their extension: the 1.x header block or the 2.x root tag.
function isBankDownload(text: string): boolean {
  return text.trimStart().startsWith("OFXHEADER:") || text.includes("<OFX>");
}

// The fixed layouts by the header names their parsers require. A card export always has a "Post Date" column
// (a file with only "Transaction Date" is more often some other bank's), a checking export "Posting Date".
function fixedLayout(cells: ReadonlySet<string>): StatementFormat | null {
  const has = (...names: string[]) => names.every((name) => cells.has(name));
  if ((has("available_on") || has("available_on_utc")) && has("gross", "fee", "net", "description", "reporting_category")) {
    return "stripe_payout";
  }
  if (has("Posting Date", "Description", "Amount")) return "chase_checking";
  if (has("Post Date", "Description", "Amount")) return "chase_credit";
  return null;
}

// The format of a file whose first bytes are `head`: a bank download, one of the fixed CSV layouts, else generic.
export function detectFormat(head: string): StatementFormat {
  const text = head.startsWith(byteOrderMark) ? head.slice(1) : head;
  if (isBankDownload(text)) return "ofx";
  return fixedLayout(new Set(headerCells(text))) ?? "generic";
}
