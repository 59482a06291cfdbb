// The rules a journal entry is held to in the client before anything is sent.
import type { JournalEntry, LineAmounts, NewJournalLine } from "../api/journal";

export interface Amounts {
  debit: number;
  credit: number;
}

// A line of the new-entry form; account 0 is none chosen yet.
export interface DraftLine extends Amounts {
  accountId: number;
  memo: string;
}

export const emptyLine: DraftLine = { accountId: 0, debit: 0, credit: 0, memo: "" };

export const confirmReverse = "Create reversing entry?";
export const tooFewLines = "At least 2 valid lines required";
export const unbalanced = "Debits must equal credits";

// Whether the server takes a Reverse of the entry: a reversal is never reversed, another entry at most once.
export function canReverse(entry: Pick<JournalEntry, "source" | "ref_entry_id" | "reversed_by">): boolean {
  return entry.source !== "reversal" && entry.ref_entry_id === null && entry.reversed_by === null;
}

export function totals(lines: readonly Amounts[]): { debits: number; credits: number } {
  let debits = 0;
  let credits = 0;
  for (const line of lines) {
    debits += line.debit;
    credits += line.credit;
  }
  return { debits, credits };
}

// A line is on one side only: a positive amount on one side empties the other.
export function withDebit<T extends Amounts>(line: T, debit: number): T {
  return { ...line, debit, credit: debit > 0 ? 0 : line.credit };
}

export function withCredit<T extends Amounts>(line: T, credit: number): T {
  return { ...line, credit, debit: credit > 0 ? 0 : line.debit };
}

// The lines to post, or why the form is refused. Lines without an account or a positive amount are dropped.
export function linesToPost(draft: readonly DraftLine[]): { lines: NewJournalLine[] } | { refusal: string } {
  const kept = draft.filter((line) => line.accountId !== 0 && (line.debit > 0 || line.credit > 0));
  if (kept.length < 2) return { refusal: tooFewLines };
  const { debits, credits } = totals(kept);
  if (debits !== credits) return { refusal: unbalanced };
  return {
    lines: kept.map((line) => ({ account_id: line.accountId, debit: line.debit, credit: line.credit, memo: line.memo })),
  };
}

// The journal list's address search for a date range and, when given, the entry to point out in it.
export function entryListSearch(range: { from: string; to: string }, entryId?: number): URLSearchParams {
  const search = new URLSearchParams();
  if (range.from) search.set("from", range.from);
  if (range.to) search.set("to", range.to);
  if (entryId !== undefined) search.set("entry", String(entryId));
  return search;
}

// The list filtered to the entry's date, pointing it out: it is the newest of its day, so it leads the first page.
export function savedEntryPath(entry: Pick<JournalEntry, "id" | "date">): string {
  return `/journal-entries?${entryListSearch({ from: entry.date, to: entry.date }, entry.id)}`;
}

// The lines whose amounts were edited, as the entry update sends them.
export function changedAmounts(lines: readonly (Amounts & { id: number })[], edited: ReadonlyMap<number, Amounts>): LineAmounts[] {
  const changed: LineAmounts[] = [];
  for (const line of lines) {
    const now = edited.get(line.id);
    if (now && (now.debit !== line.debit || now.credit !== line.credit)) {
      changed.push({ id: line.id, debit: now.debit, credit: now.credit });
    }
  }
  return changed;
}
