// Journal entries and their lines.
import { queryOptions, useQueryClient } from "@tanstack/react-query";
import { isNotFound, request } from "./client";
import { journalKeys, lineFigureKeys } from "./keys";
import { withQuery, type Paginated } from "./query";
import { useChange } from "./query-client";

export type ReconStatus = "uncleared" | "cleared" | "reconciled";

export interface JournalLine {
  id: number;
  entry_id: number;
  account_id: number;
  // Left out by the server when empty.
  account_name?: string;
  account_code?: string;
  // Cents; exactly one of the two is positive.
  debit: number;
  credit: number;
  memo: string;
  recon_status: ReconStatus;
}

export interface JournalEntry {
  id: number;
  date: string;
  memo: string;
  source: "manual" | "import" | "reversal";
  ref_entry_id: number | null;
  // The first entry that reverses this one.
  reversed_by: number | null;
  // Left out by the server when the entry has no lines.
  lines?: JournalLine[];
  created_at: string;
}

export interface JournalEntryFilter {
  from?: string;
  to?: string;
  account_id?: number;
  page?: number;
  per_page?: number;
}

export interface NewJournalLine {
  account_id: number;
  debit: number;
  credit: number;
  memo: string;
}

export interface CreateJournalEntryRequest {
  date: string;
  memo: string;
  lines: NewJournalLine[];
}

export interface LineAmounts {
  id: number;
  debit: number;
  credit: number;
}

export interface UpdateJournalEntryRequest {
  date?: string;
  memo?: string;
  lines?: LineAmounts[];
}

export interface StatusAnswer {
  status: string;
}

export function listJournalEntries(filter: JournalEntryFilter = {}): Promise<Paginated<JournalEntry>> {
  return request("GET", withQuery("/journal-entries", { ...filter }));
}

export function getJournalEntry(id: number): Promise<JournalEntry> {
  return request("GET", `/journal-entries/${id}`);
}

export function createJournalEntry(entry: CreateJournalEntryRequest): Promise<JournalEntry> {
  return request("POST", "/journal-entries", entry);
}

export function updateJournalEntry(id: number, changes: UpdateJournalEntryRequest): Promise<JournalEntry> {
  return request("PUT", `/journal-entries/${id}`, changes);
}

// Posts a new entry that undoes this one; answers the new entry.
export function reverseJournalEntry(id: number): Promise<JournalEntry> {
  return request("POST", `/journal-entries/${id}/reverse`);
}

export function deleteJournalEntry(id: number): Promise<StatusAnswer> {
  return request("DELETE", `/journal-entries/${id}`);
}

// Moves one line to another account, amounts unchanged.
export function updateLineAccount(lineId: number, accountId: number): Promise<StatusAnswer> {
  return request("PATCH", `/journal-lines/${lineId}/account`, { account_id: accountId });
}

export function journalEntriesQuery(filter: JournalEntryFilter) {
  return queryOptions({ queryKey: journalKeys.list(filter), queryFn: () => listJournalEntries(filter) });
}

export function journalEntryQuery(id: number) {
  return queryOptions({
    queryKey: journalKeys.detail(id),
    queryFn: () => getJournalEntry(id),
    // An entry that is not there will not appear on a second try.
    retry: (failures, error) => failures < 1 && !isNotFound(error),
  });
}

// Each change below runs `onDone` before the stale data reloads (see useChange), so a screen can
// leave a deleted entry first. New, changed or removed lines make every figure drawn from lines stale.

export function useCreateJournalEntry(onDone?: (created: JournalEntry) => void) {
  return useChange(createJournalEntry, [...lineFigureKeys, journalKeys.lists()], onDone);
}

// The answer is the saved entry: cached at once, so the old figures never flash back.
export function useUpdateJournalEntry(id: number, onDone?: (saved: JournalEntry) => void) {
  const queryClient = useQueryClient();
  return useChange(
    (changes: UpdateJournalEntryRequest) => updateJournalEntry(id, changes),
    [...lineFigureKeys, journalKeys.lists()],
    (saved) => {
      queryClient.setQueryData(journalKeys.detail(id), saved);
      onDone?.(saved);
    },
  );
}

// The reversal is a new entry; the entry it undoes now names it, so entries reload too.
export function useReverseJournalEntry() {
  return useChange(reverseJournalEntry, [...lineFigureKeys, journalKeys.lists(), journalKeys.details()]);
}

// Deleting a reversal frees the entry it undid, so every entry reloads.
export function useDeleteJournalEntry(id: number, onDone?: () => void) {
  return useChange(() => deleteJournalEntry(id), [...lineFigureKeys, journalKeys.lists(), journalKeys.details()], onDone);
}

// Moves a line of entry `entryId` to another account.
export function useMoveEntryLine(entryId: number, onDone?: () => void) {
  return useChange(
    ({ lineId, accountId }: { lineId: number; accountId: number }) => updateLineAccount(lineId, accountId),
    [...lineFigureKeys, journalKeys.lists(), journalKeys.detail(entryId)],
    onDone,
  );
}
