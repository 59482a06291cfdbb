// The cleared balance of a reconciliation as the user ticks lines, before anything is saved.
import type { JournalLine } from "../api/journal";
import type { ReconciliationDetail } from "../api/reconciliations";

function raw(line: JournalLine): number {
  return line.debit - line.credit;
}

// The lines the server already counts as cleared, so they start ticked.
export function clearedLineIds(lines: readonly JournalLine[]): Set<number> {
  return new Set(lines.filter((line) => line.recon_status === "cleared").map((line) => line.id));
}

// The server's cleared balance already holds the listed lines it sees as cleared or reconciled;
// those are taken out and the lines that are reconciled or ticked now are put back, so a line
// saved as cleared and still ticked counts once.
export function clearedBalance(detail: Pick<ReconciliationDetail, "cleared_bal" | "lines">, ticked: ReadonlySet<number>): number {
  let balance = detail.cleared_bal;
  for (const line of detail.lines ?? []) {
    const reconciled = line.recon_status === "reconciled";
    if (reconciled || line.recon_status === "cleared") balance -= raw(line);
    if (reconciled || ticked.has(line.id)) balance += raw(line);
  }
  return balance;
}
