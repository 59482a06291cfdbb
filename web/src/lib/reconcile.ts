// The cleared balance of a reconciliation as the user ticks lines, before anything is saved.
import type { JournalLine } from "../api/journal";
import type { ReconcileLine, ReconciliationDetail } from "../api/reconciliations";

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
export function clearedBalance(
  detail: Pick<ReconciliationDetail, "cleared_bal"> & { lines: readonly JournalLine[] | null },
  ticked: ReadonlySet<number>,
): number {
  let balance = detail.cleared_bal;
  for (const line of detail.lines ?? []) {
    const reconciled = line.recon_status === "reconciled";
    if (reconciled || line.recon_status === "cleared") balance -= raw(line);
    if (reconciled || ticked.has(line.id)) balance += raw(line);
  }
  return balance;
}

// The lines in the order of the statement: by date, then by entry, then by line.
export function byDate<T extends Pick<ReconcileLine, "date" | "entry_id" | "id">>(lines: readonly T[]): T[] {
  return [...lines].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.entry_id - b.entry_id || a.id - b.id));
}

// What a line is called on the screen: its own memo, else its entry's (imports leave line memos empty).
export function lineMemo(line: Pick<ReconcileLine, "memo" | "entry_memo">): string {
  return line.memo !== "" ? line.memo : line.entry_memo;
}
